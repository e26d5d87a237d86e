#include "shell/media/MediaFlanks.h"

#include "media/MediaRemoteService.h"
#include "shell/island/ModelFlanks.h"
#include "shell/kit/ArtworkView.h"
#include "shell/kit/EqualiserBars.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

TEST(CompactMediaIslandView, TheSidesFollowWhatPlaysAndTheWidthsAreReported)
{
    AppModelHarness h;
    MediaState paused;
    paused.title = "Song";
    paused.playbackRate = 0;
    h.model.services().media().setState(paused);
    ModelFlanks flanks(h.model);
    CompactMediaIslandView view(h.model.services().media(), h.scheduler, flanks, 214);
    view.resize(340, 34);
    const auto* bars = view.findChild<EqualiserBars*>();
    const auto* artwork = view.findChild<ArtworkView*>();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(artwork, nullptr);
    EXPECT_FALSE(bars->active());
    EXPECT_TRUE(artwork->image().isNull());
    EXPECT_TRUE(h.model.measuredFlanks().contains(FlankKey::accessory(CompactAccessory::media)));

    MediaState playing = paused;
    playing.playbackRate = 1;
    playing.artwork = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    playing.artwork.fill(Qt::red);
    h.model.services().media().setState(playing);
    EXPECT_TRUE(bars->active());
    EXPECT_EQ(artwork->image(), playing.artwork);
}
