#include "platform/MprisRecord.h"

#include <gtest/gtest.h>

#include <QDBusVariant>

namespace {

QVariantMap withMetadata(const QVariantMap& metadata, const QVariantMap& rest = {})
{
    QVariantMap properties = rest;
    properties.insert("Metadata", QVariant::fromValue(metadata));
    return properties;
}

TEST(MprisRecordTest, ReadsEachFieldOnItsOwnAndDropsWrongTypes)
{
    struct Case {
        const char* what;
        QVariantMap properties;
        MediaPlayerTrack expected;
    };
    const Case cases[] = {
        {"a whole record, microseconds as seconds, artists joined",
         withMetadata({{"xesam:title", "Song"},
                       {"xesam:artist", QStringList{"A", "B"}},
                       {"xesam:album", "Album"},
                       {"mpris:length", qlonglong(90'500'000)},
                       {"mpris:artUrl", "file:///tmp/cover.png"}},
                      {{"PlaybackStatus", "Playing"}, {"Position", qlonglong(2'000'000)}}),
         {"Song", "A, B", "Album", 90.5, 2, "Playing", "file:///tmp/cover.png"}},
        {"wrong types are dropped one by one",
         withMetadata(
             {{"xesam:title", 42}, {"xesam:artist", "not a list"}, {"xesam:album", "Kept"}, {"mpris:length", "long"}},
             {{"PlaybackStatus", true}, {"Position", "2"}}),
         {"", "", "Kept", 0, 0, "", ""}},
        {"negative times count as none",
         withMetadata({{"xesam:title", "T"}, {"mpris:length", qlonglong(-5)}}, {{"Position", qlonglong(-1)}}),
         {"T", "", "", 0, 0, "", ""}},
        {"metadata of the wrong type leaves the track empty",
         {{"Metadata", "nope"}, {"PlaybackStatus", "Paused"}},
         {"", "", "", 0, 0, "Paused", ""}},
        {"values wrapped in variants are unwrapped",
         withMetadata({{"xesam:title", QVariant::fromValue(QDBusVariant(QString("Wrapped")))}}),
         {"Wrapped", "", "", 0, 0, "", ""}},
        {"control characters stripped",
         withMetadata(
             {{"xesam:title", QString("Li\u0007ne\nBreak\u001b[31m")}, {"xesam:artist", QStringList{"\t", "X"}}}),
         {"LineBreak[31m", "X", "", 0, 0, "", ""}},
        {"nothing at all", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MprisRecord::read(c.properties), c.expected) << c.what;
}

TEST(MprisRecordTest, CutsLongTextsWithoutSplittingACharacter)
{
    const QString longTitle = QString("a") + QString(600, QChar(0x00e9));
    EXPECT_EQ(MprisRecord::read(withMetadata({{"xesam:title", longTitle}})).title.size(), MprisRecord::kMaxText);
    // A character outside the basic plane straddling the cut is dropped whole.
    QString pairs = QString(MprisRecord::kMaxText - 1, 'x') + QString::fromUcs4(U"\U0001F3B5");
    const QString cut = MprisRecord::read(withMetadata({{"xesam:title", pairs}})).title;
    EXPECT_EQ(cut, QString(MprisRecord::kMaxText - 1, 'x'));
}

TEST(MprisRecordTest, NamesThePlayerByItsEntryElseItsBusName)
{
    struct Case {
        const char* name;
        const char* entry;
        const char* source;
    };
    const Case cases[] = {
        {"org.mpris.MediaPlayer2.spotify", "spotify", "com.spotify.client"},
        {"org.mpris.MediaPlayer2.vlc", "vlc", "vlc"},
        {"org.mpris.MediaPlayer2.firefox.instance_1_42", "", "firefox"},
        {"org.mpris.MediaPlayer2.mpv", "\u0001", "mpv"},
    };
    for (const Case& c : cases) EXPECT_EQ(MprisRecord::source(c.name, c.entry), c.source) << c.name;
}

}  // namespace
