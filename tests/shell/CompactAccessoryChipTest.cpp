#include "shell/CompactAccessoryChip.h"

#include "media/WeatherService.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "shell/CompactFlanks.h"
#include "shell/IslandPixels.h"
#include "shell/KitRendering.h"
#include "support/AppModelHarness.h"
#include "tray/CloudShareService.h"

#include <gtest/gtest.h>

namespace {

const QColor kDimmed = QColor::fromRgbF(1, 1, 1, 0.45f);

struct Shown {
    QString symbol;
    QString label;
};

std::optional<Shown> shown(CompactAccessory accessory, AppModel& model)
{
    const auto chip = accessoryChip(accessory, model);
    if (!chip) return std::nullopt;
    return Shown{chip->symbol, chip->label};
}

}  // namespace

TEST(AccessoryChip, ShowsTheModelsOwnDataOrNothing)
{
    AppModelHarness h;
    AppModel& m = h.model;
    using A = CompactAccessory;

    // Flashes read the flash, off when there is none.
    auto caps = accessoryChip(A::capsLock, m);
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->label, "Off");
    EXPECT_EQ(caps->symbolColor, kDimmed);
    m.flashCapsLock(true);
    caps = accessoryChip(A::capsLock, m);
    EXPECT_EQ(caps->label, "On");
    EXPECT_EQ(caps->labelColor, QColor(Qt::white));
    EXPECT_EQ(shown(A::updateAvailable, m)->label, "");
    m.flashUpdate("2.4.1");
    EXPECT_EQ(shown(A::updateAvailable, m)->label, "2.4.1");

    // Accessories whose data is missing show nothing.
    for (A a : {A::none, A::media, A::call, A::tray, A::download, A::upload, A::agent, A::calendarEvent}) {
        EXPECT_FALSE(accessoryChip(a, m)) << accessoryName(a);
    }

    m.downloads().setActive(DownloadProgress{3 * 1024 * 1024, 2});
    EXPECT_EQ(shown(A::download, m)->label, "3.0 MB");
    m.cloudShare().setPhase(CloudShareService::Phase::uploading("notes.pdf", 0.425));
    EXPECT_EQ(shown(A::upload, m)->label, "43%");

    m.privacy().takeReading(false, true);
    EXPECT_EQ(shown(A::privacy, m)->symbol, "mic.fill");
    m.privacy().takeReading(true, true);
    const auto privacy = accessoryChip(A::privacy, m);
    EXPECT_EQ(privacy->symbol, "video.fill");
    EXPECT_EQ(privacy->label, "On");
    EXPECT_EQ(privacy->labelColor, privacy->symbolColor);

    // The lock screen shows the temperature only with the setting on and a reading.
    h.settings.setLockScreenWeatherEnabled(true);
    EXPECT_EQ(shown(A::locked, m)->label, "");
    m.weather().setTemperatureC(7);
    EXPECT_EQ(shown(A::locked, m)->label, "7°");
    h.settings.setLockScreenWeatherEnabled(false);
    EXPECT_EQ(shown(A::locked, m)->label, "");
}

TEST(CompactAccessoryChip, AppearsWithItsDataAndReportsItsFlanks)
{
    AppModelHarness h;
    const FlankKey key = FlankKey::accessory(CompactAccessory::download);
    CompactAccessoryChip chip(h.model, CompactAccessory::download, 214);
    chip.resize(430, 34);
    chip.show();
    EXPECT_EQ(chip.findChild<CompactFlanks*>(), nullptr);
    EXPECT_TRUE(paintedBox(rendered(chip)).isEmpty());
    EXPECT_FALSE(h.model.measuredFlanks().contains(key));  // the island keeps its shoulders

    h.model.downloads().setActive(DownloadProgress{512 * 1024, 1});
    ASSERT_NE(chip.findChild<CompactFlanks*>(), nullptr);
    EXPECT_TRUE(h.model.measuredFlanks().contains(key));
    const QRect painted = paintedBox(rendered(chip));
    EXPECT_LT(painted.left(), 108);  // left of the notch's gap
    EXPECT_GT(painted.right(), 322);  // and right of it

    h.model.downloads().setActive(std::nullopt);
    EXPECT_EQ(chip.findChild<CompactFlanks*>(), nullptr);
}
