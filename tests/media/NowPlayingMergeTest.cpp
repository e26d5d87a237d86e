#include "media/NowPlayingMerge.h"

#include <gtest/gtest.h>

namespace {

TEST(NowPlayingMergeTest, ReadsUserInfoByItsKeysInOrder)
{
    struct Case {
        const char* what;
        QVariantMap userInfo;
        std::optional<NowPlayingFields> expected;
    };
    const Case cases[] = {
        {"no title: none", {{"Artist", "A"}}, std::nullopt},
        {"an empty title: none", {{"Name", ""}, {"Title", "later"}}, std::nullopt},
        {"a title of the wrong type is skipped for the next key", {{"Name", 5}, {"Title", "T"}},
         NowPlayingFields{"T", "", "", 0, 0, false, ""}},
        {"milliseconds above 10000", {{"Name", "T"}, {"Total Time", 215000}, {"Player State", "playing"}},
         NowPlayingFields{"T", "", "", 215, 0, true, ""}},
        {"exactly 10000 stays seconds", {{"Name", "T"}, {"Duration", "10000"}},
         NowPlayingFields{"T", "", "", 10000, 0, false, ""}},
        {"600 stays 600", {{"Title", "T"}, {"Total Time", 600.0}}, NowPlayingFields{"T", "", "", 600, 0, false, ""}},
        {"numbers from decimal text; other text skipped",
         {{"Name", "T"}, {"Player Position", "abc"}, {"Playback Position", "12.5"}},
         NowPlayingFields{"T", "", "", 0, 12.5, false, ""}},
        {"second keys", {{"Title", "T"}, {"Playback State", "Playing"}, {"Album Art URL", "https://a/b.jpg"}},
         NowPlayingFields{"T", "", "", 0, 0, true, "https://a/b.jpg"}},
        {"paused, artist and album", {{"Name", "T"}, {"Artist", "A"}, {"Album", "B"}, {"Player State", "Paused"}},
         NowPlayingFields{"T", "A", "B", 0, 0, false, ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(NowPlayingMerge::fromUserInfo(c.userInfo), c.expected) << c.what;
}

TEST(NowPlayingMergeTest, KeepsTheCoverOnlyForTheSameTrack)
{
    MediaState current;
    current.title = "Song";
    current.artist = "Band";
    current.album = "Old";
    current.artwork = QByteArray("png");
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);

    const MediaState sameTrack =
        NowPlayingMerge::merged({"Song", "Band", "New", 100, 3, true, ""}, "vlc", current, now);
    EXPECT_EQ(sameTrack.artwork, current.artwork);
    EXPECT_EQ(sameTrack.album, "New");
    EXPECT_EQ(sameTrack.playbackRate, 1);
    EXPECT_EQ(sameTrack.updatedAt, now);
    EXPECT_EQ(sameTrack.sourceBundleIdentifier, "vlc");

    for (const NowPlayingFields& other : {NowPlayingFields{"song", "Band"}, NowPlayingFields{"Song", "Other"}})
        EXPECT_FALSE(NowPlayingMerge::merged(other, "vlc", current, now).artwork) << other.title.toStdString();
}

}  // namespace
