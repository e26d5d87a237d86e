#include "shell/island/CompactAccessoryChip.h"

#include "shell/tray/CompactTrayViews.h"
#include "shell/island/CompactFlanks.h"
#include "shell/island/ModelFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/ProgressRing.h"
#include "shell/IslandPixels.h"
#include "shell/KitRendering.h"
#include "shell/status/CompactAccessoryViews.h"
#include "support/AppModelHarness.h"
#include "tray/CloudShareService.h"

#include <gtest/gtest.h>

TEST(AccessoryChip, ShowsTheModelsOwnDataOrNothing)
{
    AppModelHarness h;
    AppModel& m = h.model;
    using A = CompactAccessory;

    // Accessories whose data is missing show nothing, nor do those with views of their own.
    for (A a : {A::none, A::media, A::call, A::tray, A::upload, A::agent, A::calendarEvent, A::timer, A::privacy,
                A::capsLock, A::dnd, A::download, A::locked, A::updateAvailable}) {
        EXPECT_FALSE(accessoryChip(a, m)) << accessoryName(a);
    }
}

TEST(CompactUploadIslandView, AppearsWhileUploadingAndReportsItsFlanks)
{
    AppModelHarness h;
    const FlankKey key = FlankKey::accessory(CompactAccessory::upload);
    ModelFlanks flanks(h.model);
    CompactUploadIslandView chip(h.model.services().cloudShare(), h.settings, h.scheduler, flanks, 214);
    chip.resize(430, 34);
    chip.show();
    EXPECT_EQ(chip.findChild<CompactFlanks*>(), nullptr);
    EXPECT_TRUE(paintedBox(rendered(chip)).isEmpty());
    EXPECT_FALSE(h.model.measuredFlanks().contains(key));  // the island keeps its shoulders

    h.model.services().cloudShare().setPhase(CloudShareService::Phase::uploading("notes.pdf", 0.5));
    ASSERT_NE(chip.findChild<CompactFlanks*>(), nullptr);
    EXPECT_TRUE(h.model.measuredFlanks().contains(key));
    const QRect painted = paintedBox(rendered(chip));
    EXPECT_LT(painted.left(), 108);   // left of the notch's gap
    EXPECT_GT(painted.right(), 322);  // and right of it
    EXPECT_EQ(chip.name()->text(), "notes.pdf");

    h.model.services().cloudShare().setPhase(CloudShareService::Phase::uploading("notes.pdf", 0.426));
    EXPECT_EQ(chip.percent()->text(), "43%");
    EXPECT_DOUBLE_EQ(chip.ring()->progress(), 0.426);

    h.model.services().cloudShare().setPhase(CloudShareService::Phase::idle());
    EXPECT_EQ(chip.findChild<CompactFlanks*>(), nullptr);
}

TEST(CompactUpdateIslandView, FlashesTheOfferedVersionBesideTheNotch)
{
    AppModelHarness h;
    h.model.flashUpdate("2.4.1");
    ModelFlanks flanks(h.model);
    CompactUpdateIslandView view(h.model.flashes(), flanks, 214);
    view.resize(430, 34);
    view.show();
    ASSERT_NE(view.flanks(), nullptr);
    EXPECT_TRUE(h.model.measuredFlanks().contains(FlankKey::accessory(CompactAccessory::updateAvailable)));
    const auto* left = qobject_cast<IslandLabel*>(view.flanks()->leftSide());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->text(), "Update");
    EXPECT_EQ(view.version()->text(), "v2.4.1");
    const QImage picture = rendered(view);
    const QRect painted = paintedBox(picture);
    EXPECT_LT(painted.left(), 108);
    EXPECT_GT(painted.right(), 322);

    h.model.flashUpdate("2.5");
    EXPECT_EQ(view.version()->text(), "v2.5");
}
