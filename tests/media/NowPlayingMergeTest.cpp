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
        {"a title of the wrong type is skipped for the next key",
         {{"Name", 5}, {"Title", "T"}},
         NowPlayingFields{"T", "", "", 0, 0, false, ""}},
        {"milliseconds above 10000",
         {{"Name", "T"}, {"Total Time", 215000}, {"Player State", "playing"}},
         NowPlayingFields{"T", "", "", 215, 0, true, ""}},
        {"exactly 10000 stays seconds",
         {{"Name", "T"}, {"Duration", "10000"}},
         NowPlayingFields{"T", "", "", 10000, 0, false, ""}},
        {"600 stays 600", {{"Title", "T"}, {"Total Time", 600.0}}, NowPlayingFields{"T", "", "", 600, 0, false, ""}},
        {"numbers from decimal text; other text skipped",
         {{"Name", "T"}, {"Player Position", "abc"}, {"Playback Position", "12.5"}},
         NowPlayingFields{"T", "", "", 0, 12.5, false, ""}},
        {"second keys",
         {{"Title", "T"}, {"Playback State", "Playing"}, {"Album Art URL", "https://a/b.jpg"}},
         NowPlayingFields{"T", "", "", 0, 0, true, "https://a/b.jpg"}},
        {"paused, artist and album",
         {{"Name", "T"}, {"Artist", "A"}, {"Album", "B"}, {"Player State", "Paused"}},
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
    current.artwork = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);

    const MediaState sameTrack =
        NowPlayingMerge::merged({"Song", "Band", "New", 100, 3, true, ""}, "vlc", current, now);
    EXPECT_EQ(sameTrack.artwork, current.artwork);
    EXPECT_EQ(sameTrack.album, "New");
    EXPECT_EQ(sameTrack.playbackRate, 1);
    EXPECT_EQ(sameTrack.updatedAt, now);
    EXPECT_EQ(sameTrack.sourceBundleIdentifier, "vlc");

    const auto track = [](const char* title, const char* artist) {
        NowPlayingFields fields;
        fields.title = title;
        fields.artist = artist;
        return fields;
    };
    for (const NowPlayingFields& other : {track("song", "Band"), track("Song", "Other")})
        EXPECT_TRUE(NowPlayingMerge::merged(other, "vlc", current, now).artwork.isNull()) << other.title.toStdString();
}

// Fields joined as the probe prints them.
QString probeLine(std::initializer_list<const char*> fields)
{
    QStringList parts;
    for (const char* field : fields) parts.append(QString::fromUtf8(field));
    return parts.join(QChar(0x1F));
}

TEST(NowPlayingMergeTest, ReadsAProbeLine)
{
    using Kind = ProbeLine::Kind;
    struct Case {
        const char* what;
        QString line;
        ProbeLine expected;
    };
    const Case cases[] = {
        {"empty: nothing plays", QString(), {Kind::nothingPlaying, "", {}}},
        {"six fields say nothing",
         probeLine({"com.spotify.client", "T", "A", "B", "200", "3"}),
         {Kind::ignored, "", {}}},
        {"a line without separators says nothing", "com.spotify.client T A B 200 3 true", {Kind::ignored, "", {}}},
        {"seven fields: no cover",
         probeLine({"com.apple.Music", "T", "A", "B", "200.5", "3.25", "false"}),
         {Kind::track, "com.apple.Music", {"T", "A", "B", 200.5, 3.25, false, ""}}},
        {"the eighth field is the cover; later ones are ignored",
         probeLine({"com.spotify.client", "T", "A", "B", "215", "0", "true", "https://i/c.jpg", "extra"}),
         {Kind::track, "com.spotify.client", {"T", "A", "B", 215, 0, true, "https://i/c.jpg"}}},
        {"an empty eighth field is no cover",
         probeLine({"com.apple.Music", "T", "A", "", "1", "0", "TRUE", ""}),
         {Kind::track, "com.apple.Music", {"T", "A", "", 1, 0, true, ""}}},
        {"no title and no artist: nothing plays",
         probeLine({"com.apple.Music", "", "", "B", "1", "0", "true"}),
         {Kind::nothingPlaying, "", {}}},
        {"an artist without a title is a track",
         probeLine({"com.apple.Music", "", "A", "", "1", "0", "true"}),
         {Kind::track, "com.apple.Music", {"", "A", "", 1, 0, true, ""}}},
        {"milliseconds stay as they are here",
         probeLine({"x", "T", "", "", "215000", "0", "no"}),
         {Kind::track, "x", {"T", "", "", 215000, 0, false, ""}}},
        {"numbers that do not read as plain decimals count as 0",
         probeLine({"x", "T", "", "", "3,5", " 12", "yes"}),
         {Kind::track, "x", {"T", "", "", 0, 0, false, ""}}},
        {"grouping and non-finite values count as 0",
         probeLine({"x", "T", "", "", "1,000.5", "nan", "true"}),
         {Kind::track, "x", {"T", "", "", 0, 0, true, ""}}},
        {"infinity counts as 0",
         probeLine({"x", "T", "", "", "inf", "-1e999", "true"}),
         {Kind::track, "x", {"T", "", "", 0, 0, true, ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(NowPlayingMerge::fromProbeLine(c.line), c.expected) << c.what;
}

}  // namespace
