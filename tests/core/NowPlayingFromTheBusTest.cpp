#include "core/AppModel.h"
#include "platform/MediaPlayers.h"
#include "platform/linux/MprisPlayers.h"
#include "support/AppModelHarness.h"
#include "support/FakeMprisPlayer.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTest>

#include <optional>

using island::IslandActivity;
using island::IslandPresentation;

// The whole way from a media player on the session bus to the island: the real player layer,
// the media service and the model, on a private bus and the virtual clock.
TEST(NowPlayingFromTheBus, APlayerThatStartsPlayingPeeksThenRestsBesideTheNotchUntilItPauses)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "now-playing-client");
        ASSERT_TRUE(client.isConnected());
        MprisPlayers players(client);
        AppModelHarness h({.players = &players});
        h.model.start();
        const std::optional<double> bare = h.model.accessoryShoulderWidth();

        FakeMprisPlayer player(bus.address(), "vlc");
        player.play("Harbour Lights", "The Quiet Coast", "Playing");
        player.appear();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return h.model.presentation() == IslandPresentation::peek(IslandActivity::media); }));

        h.advance(h.settings.activityDuration() + 1);
        EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
        EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::media);
        ASSERT_TRUE(h.model.accessoryShoulderWidth());
        EXPECT_NE(h.model.accessoryShoulderWidth(), bare) << "the resting island makes room for the player";

        // The pause is announced, not found by a poll: the accessory goes as soon as it arrives.
        player.play("Harbour Lights", "The Quiet Coast", "Paused");
        player.announce("PlaybackStatus");
        // The model takes up what the service publishes on the clock's next turn.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            h.scheduler.runPending();
            return h.model.compactAccessory() != CompactAccessory::media;
        }));
        EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
        h.model.stop();
    }
    QDBusConnection::disconnectFromBus("now-playing-client");
}
