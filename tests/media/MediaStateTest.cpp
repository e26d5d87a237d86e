#include "media/MediaRemoteService.h"
#include "media/MediaState.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kRead(QDate(2026, 3, 2), QTime(20, 0), Qt::UTC);

MediaState track(double duration, double elapsed, double rate)
{
    MediaState state;
    state.title = QStringLiteral("Song");
    state.artist = QStringLiteral("Band");
    state.duration = duration;
    state.elapsed = elapsed;
    state.playbackRate = rate;
    state.updatedAt = kRead;
    return state;
}

}  // namespace

TEST(MediaState, CurrentElapsedExtrapolatesWhilePlaying)
{
    struct Case {
        MediaState state;
        double secondsLater;
        double elapsed;
        double remaining;
    };
    const Case cases[] = {
        {track(200, 42, 1), 10.5, 52.5, 147.5},
        {track(200, 42, 0), 10.5, 42, 158},  // paused: the position holds
        {track(200, 195, 1), 12, 207, 0},    // past the end it keeps growing
        {track(0, 5, 1), 3, 8, 0},           // no duration: a stream keeps counting
        {track(200, -3, 0), 0, 0, 200},      // never negative
        {track(200, 10, 1), -4, 6, 194},     // a clock read before the update
    };
    for (const Case& c : cases) {
        const QDateTime now = kRead.addMSecs(qRound64(c.secondsLater * 1000));
        EXPECT_DOUBLE_EQ(c.state.currentElapsed(now), c.elapsed) << c.state.elapsed << " +" << c.secondsLater;
        EXPECT_DOUBLE_EQ(c.state.remaining(now), c.remaining) << c.state.elapsed << " +" << c.secondsLater;
    }
    EXPECT_TRUE(track(1, 0, 1).isPlaying());
    EXPECT_FALSE(track(1, 0, 0).isPlaying());
}

TEST(MediaState, PlaceholderIsOneFixedValue)
{
    MediaState assigned = MediaState::placeholder();
    EXPECT_EQ(assigned, MediaState::placeholder());
    EXPECT_EQ(assigned.title, "Nothing Playing");
    EXPECT_FALSE(assigned.isPlaying());
}

TEST(MediaState, SameTrackComparesTitleAndArtistExactly)
{
    MediaState other = track(100, 0, 1);
    other.album = QStringLiteral("Another album");
    EXPECT_TRUE(track(200, 42, 1).isSameTrack(other));
    other.artist = QStringLiteral("band");
    EXPECT_FALSE(track(200, 42, 1).isSameTrack(other));
}

TEST(MediaRemoteService, DemoPreviewShowsASampleAndEndsOnThePlaceholder)
{
    VirtualScheduler scheduler;
    std::vector<MediaChange> changes;
    MediaRemoteService media(scheduler);
    QObject::connect(&media, &MediaRemoteService::changed,
                     [&](const MediaChange& change) { changes.push_back(change); });
    ASSERT_EQ(media.state(), MediaState::placeholder());

    media.injectPreviewNowPlaying();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].trackChanged);
    EXPECT_TRUE(media.probeDisabled());
    EXPECT_TRUE(media.state().isPlaying());
    EXPECT_EQ(media.state().updatedAt, scheduler.clock().wallNow());

    MediaState withCover = media.state();
    withCover.artwork = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    media.setState(withCover);
    media.injectPreviewNowPlaying();  // the same sample again keeps its cover
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].trackChanged);
    EXPECT_EQ(media.state().artwork, withCover.artwork);

    media.endPreview();
    EXPECT_FALSE(media.probeDisabled());
    EXPECT_EQ(media.state(), MediaState::placeholder());
    EXPECT_EQ(changes.size(), 2u);
}
