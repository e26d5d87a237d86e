#include "media/MediaRemoteService.h"

#include "foundation/VirtualScheduler.h"
#include "platform/MediaPlayers.h"
#include "platform/linux/MprisPlayers.h"
#include "support/FakeMprisPlayer.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <map>

#include <memory>
#include <vector>

namespace {

class MediaPlayersMprisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        client = QDBusConnection::connectToBus(bus.address(), "media-client");
        ASSERT_TRUE(client.isConnected());
        players = std::make_unique<MprisPlayers>(client);
        service = std::make_unique<MediaRemoteService>(scheduler, players.get());
        QObject::connect(service.get(), &MediaRemoteService::changed, [this](const MediaChange& change) {
            changes.push_back(change);
            changedAt.push_back(scheduler.now());
        });
    }
    void TearDown() override
    {
        service.reset();
        players.reset();
        fakes.clear();
        QDBusConnection::disconnectFromBus("media-client");
    }
    FakeMprisPlayer& addPlayer(const QString& suffix)
    {
        fakes.push_back(std::make_unique<FakeMprisPlayer>(bus.address(), suffix));
        return *fakes.back();
    }
    void startFollowing(int playerCount)
    {
        service->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return players->playerNames().size() == playerCount; }));
    }
    // Returns once every read of the players asked before has been answered, and what they
    // gave handed over: a read of all players waits for those in flight.
    void settle()
    {
        bool read = false;
        players->readPlayers([&](const QList<MediaPlayerReading>&) { read = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return read; }));
    }
    // Waits for `done`, the clock moving a frame at each look: the service takes what the
    // players told at most once a frame.
    template <typename Done>
    bool waitFor(Done done, int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                scheduler.advance(MediaRemoteService::kFrame);
                return done();
            },
            ms);
    }
    MediaState state() const { return service->state(); }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    VirtualScheduler scheduler;
    std::unique_ptr<MprisPlayers> players;
    std::unique_ptr<MediaRemoteService> service;
    std::vector<std::unique_ptr<FakeMprisPlayer>> fakes;
    std::vector<MediaChange> changes;
    std::vector<double> changedAt;  // the clock at each change
};

TEST_F(MediaPlayersMprisTest, APlayerAppearingPlayingIsShownAndItsReportsFollowedWithoutPolling)
{
    startFollowing(0);
    EXPECT_EQ(state(), MediaState::placeholder());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing may be scheduled while idle";

    FakeMprisPlayer& vlc = addPlayer("vlc");
    vlc.play("Song A", "Artist", "Playing");
    vlc.appear();
    ASSERT_TRUE(waitFor([&] { return state().title == "Song A"; }));
    EXPECT_TRUE(state().isPlaying());
    EXPECT_EQ(state().sourceBundleIdentifier, "vlc");
    EXPECT_EQ(state().duration, 180);
    EXPECT_EQ(state().elapsed, 5);
    ASSERT_FALSE(changes.empty());
    EXPECT_TRUE(changes.back().trackChanged) << "a new track brings a peek";

    // A new track, then a pause: the pause is the same track, so no peek.
    vlc.play("Song B", "Artist", "Playing");
    vlc.announce("Metadata");
    ASSERT_TRUE(waitFor([&] { return state().title == "Song B"; }));
    EXPECT_TRUE(changes.back().trackChanged);
    vlc.play("Song B", "Artist", "Paused");
    vlc.announce("PlaybackStatus");
    ASSERT_TRUE(waitFor([&] { return !state().isPlaying(); }));
    EXPECT_FALSE(changes.back().trackChanged);
    // Once the players are quiet, what their reports used goes back, and nothing waits after it.
    scheduler.advance(MediaRemoteService::kQuietBeforeRelease);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Another property is no reason to ask the player: only the Metadata change after it is.
    const int asked = vlc.getAlls;
    vlc.announce("Volume");
    vlc.play("Song C", "Artist", "Playing");
    vlc.announce("Metadata");
    ASSERT_TRUE(waitFor([&] { return state().title == "Song C"; }));
    EXPECT_EQ(vlc.getAlls, asked + 1);

    // Gone: the players are asked again and none is left.
    vlc.vanish();
    ASSERT_TRUE(waitFor([&] { return state() == MediaState::placeholder(); }));
}

TEST_F(MediaPlayersMprisTest, ASignalFromAClientNotOwningThePlayerIsIgnored)
{
    FakeMprisPlayer& player = addPlayer("rhythmbox");
    player.play("Real", "Artist", "Paused");
    player.appear();
    FakeMprisPlayer& impostor = addPlayer("impostor-without-name");
    startFollowing(1);
    ASSERT_TRUE(waitFor([&] { return state().title == "Real"; }));
    settle();

    // The impostor's signal reaches us before the player's own, which the daemon delivers in order.
    player.play("Real", "Artist", "Playing");
    const int asked = player.getAlls;
    impostor.announceAsIfPlayer("PlaybackStatus");
    player.play("Marker", "Artist", "Playing");
    player.announce("Metadata");
    ASSERT_TRUE(waitFor([&] { return state().title == "Marker"; }));
    EXPECT_EQ(player.getAlls, asked + 1);
    EXPECT_EQ(changes.back().state.title, "Marker");
}

TEST_F(MediaPlayersMprisTest, TheStreamingClientAnswersTheProbeFirstAndCommandsReachTheShownPlayer)
{
    FakeMprisPlayer& amberol = addPlayer("amberol");
    amberol.play("Local", "Someone", "Playing");
    amberol.appear();
    FakeMprisPlayer& stopped = addPlayer("aaa");
    stopped.appear();
    FakeMprisPlayer& streaming = addPlayer("spotify");
    streaming.play("Streamed", "Band", "Paused");
    streaming.appear();
    startFollowing(3);

    // The playing player's own appearance may have shown it; the probe prefers the streaming
    // client, paused as it is, over it and over the stopped one. (A probe while the players'
    // states are being read takes that reading's answer.)
    ASSERT_TRUE(waitFor([&] { return amberol.getAlls >= 1 && streaming.getAlls >= 1; }));
    const std::size_t before = changes.size();
    service->probe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() > before && state().title == "Streamed"; }));
    EXPECT_EQ(state().sourceBundleIdentifier, "com.spotify.client");
    EXPECT_FALSE(state().isPlaying());

    service->togglePlayback();
    service->nextTrack();
    service->previousTrack();
    const std::vector<QString> expected{"PlayPause", "Next", "Previous"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return streaming.commands.size() == 3; }));
    EXPECT_EQ(streaming.commands, expected);
    EXPECT_TRUE(amberol.commands.empty());
    // Play/pause looks again a moment later.
    const int asked = streaming.getAlls;
    scheduler.advance(0.35);
    EXPECT_TRUE(QTest::qWaitFor([&] { return streaming.getAlls > asked; }));
}

// However often players change track, what they told reaches the service at most once a frame,
// each player's latest track at most once in it; the latest of all reaches it in the end.
TEST_F(MediaPlayersMprisTest, AStormOfTrackChangesReachesTheServiceOnceAPlayerAFrame)
{
    constexpr int kPlayers = 3;
    constexpr int kChanges = 50;
    // The players come after the first probe has answered: no answer of a probe is among the
    // changes counted.
    startFollowing(0);
    settle();
    std::vector<FakeMprisPlayer*> storm;
    for (int p = 0; p < kPlayers; ++p) {
        storm.push_back(&addPlayer(QStringLiteral("storm%1").arg(p)));
        storm.back()->play("Track 0", "Artist", "Playing");
        storm.back()->appear();
    }
    const auto latest = [&](const QString& source) {
        const auto it = std::find_if(changes.crbegin(), changes.crend(),
                                     [&](const MediaChange& c) { return c.state.sourceBundleIdentifier == source; });
        return it == changes.crend() ? QString() : it->state.title;
    };
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(storm.cbegin(), storm.cend(),
                           [&](auto* p) { return latest(p->busName().section(u'.', -1)) == "Track 0"; });
    }));
    changes.clear();
    changedAt.clear();
    // The clock stands still while every change is read before the next is announced.
    for (int n = 1; n <= kChanges; ++n) {
        std::vector<int> asked;
        for (FakeMprisPlayer* player : storm) {
            asked.push_back(player->getAlls);
            player->play(QStringLiteral("Track %1").arg(n), "Artist", "Playing");
            player->announce("Metadata");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (int p = 0; p < kPlayers; ++p) {
                if (storm[p]->getAlls == asked[p]) return false;
            }
            return true;
        }));
    }
    const QString last = QStringLiteral("Track %1").arg(kChanges);
    ASSERT_TRUE(waitFor(
        [&] {
            return std::all_of(storm.cbegin(), storm.cend(),
                               [&](auto* p) { return latest(p->busName().section(u'.', -1)) == last; });
        },
        20'000));

    std::map<double, QStringList> sourcesByFrame;
    for (std::size_t i = 0; i < changes.size(); ++i)
        sourcesByFrame[changedAt[i]].append(changes[i].state.sourceBundleIdentifier);
    for (const auto& [at, sources] : sourcesByFrame) {
        EXPECT_EQ(QSet<QString>(sources.cbegin(), sources.cend()).size(), sources.size())
            << "a player changed twice in the frame at " << at << " s: " << sources.join(", ").toStdString();
    }
    EXPECT_LT(changes.size(), std::size_t(kPlayers * kChanges / 4)) << "the storm reached the service whole";
}

// A player that takes every call and never answers, announcing changes without end: it costs
// one read in flight at a time, the others go on being followed, and asking all players for
// their state waits for it only as long as a player is given to answer.
TEST_F(MediaPlayersMprisTest, APlayerThatNeverAnswersCostsOneReadAtATimeAndHoldsNothingUp)
{
    FakeMprisPlayer& silent = addPlayer("silent");
    silent.answers = false;
    silent.appear();
    FakeMprisPlayer& vlc = addPlayer("vlc");
    vlc.play("Song A", "Artist", "Playing");
    vlc.appear();
    startFollowing(2);
    ASSERT_TRUE(waitFor([&] { return state().title == "Song A"; }));

    for (int i = 0; i < 300; ++i) silent.announce("Metadata");
    vlc.play("Song B", "Artist", "Playing");
    vlc.announceAsIfPlayer("Metadata");
    ASSERT_TRUE(waitFor([&] { return state().title == "Song B"; }));
    // The silent player has every call sent to it before this one (calls from one connection
    // reach another in order), and has handled them once the answer is here.
    const QDBusMessage ping =
        client.call(QDBusMessage::createMethodCall(silent.uniqueName(), "/", "org.freedesktop.DBus.Peer", "Ping"));
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    QCoreApplication::processEvents();
    EXPECT_LE(silent.getAlls, 2) << "announcements during a read make one read after it, not one each";

    QElapsedTimer waited;
    waited.start();
    std::optional<QList<MediaPlayerReading>> readings;
    players->readPlayers([&](const QList<MediaPlayerReading>& answer) { readings = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return readings.has_value(); }, 3 * MprisPlayers::kCallTimeoutMs));
    EXPECT_LT(waited.elapsed(), 2 * MprisPlayers::kCallTimeoutMs);
    ASSERT_EQ(readings->size(), 1);
    EXPECT_EQ(readings->front().track.title, "Song B");
}

// Players beyond the limit wait for a place, and take one when a followed player goes.
TEST_F(MediaPlayersMprisTest, PlayersBeyondTheLimitWaitForAPlace)
{
    startFollowing(0);
    for (int i = 0; i <= MprisPlayers::kMaxPlayers; ++i)
        addPlayer(QStringLiteral("p%1").arg(i, 2, 10, QChar('0'))).appear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return players->playerNames().size() == MprisPlayers::kMaxPlayers; }));
    // Every name's arrival reached the client before this answer; they and what they schedule
    // are handled on the turns after it.
    const QDBusMessage ping = client.call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping"));
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    ASSERT_EQ(players->playerNames().size(), MprisPlayers::kMaxPlayers);
    const QStringList followed = players->playerNames();
    const auto gone =
        std::find_if(fakes.begin(), fakes.end(), [&](const auto& fake) { return followed.contains(fake->busName()); });
    const auto waiting =
        std::find_if(fakes.begin(), fakes.end(), [&](const auto& fake) { return !followed.contains(fake->busName()); });
    ASSERT_NE(waiting, fakes.end());
    (*gone)->vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return players->playerNames().contains((*waiting)->busName()); }));
    EXPECT_EQ(players->playerNames().size(), MprisPlayers::kMaxPlayers);
    EXPECT_FALSE(players->playerNames().contains((*gone)->busName()));
}

}  // namespace
