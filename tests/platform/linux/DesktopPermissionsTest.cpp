#include "platform/linux/AccessibilityBusSwitch.h"
#include "platform/DesktopPermissions.h"
#include "platform/linux/LinuxDesktopPermissions.h"
#include "platform/pulse/PulseAudioClient.h"
#include "platform/pulse/PulseMicrophoneAccess.h"
#include "support/AccessibilityBusMock.h"
#include "support/PrivatePulseAudio.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

constexpr int kWaitMs = 5000;

// The accessibility bus's switch on a private session bus, the app's connection to it and a
// stranger's.
class AccessibilityBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        mock.emplace(bus.address());
        if (mock->isMissing()) GTEST_SKIP() << mock->error().toStdString();
        ASSERT_TRUE(mock->error().isEmpty()) << mock->error().toStdString();
        session = QDBusConnection::connectToBus(bus.address(), "a11y-session");
        stranger = QDBusConnection::connectToBus(bus.address(), "a11y-stranger");
        ASSERT_TRUE(session.isConnected() && stranger.isConnected());
    }
    void TearDown() override
    {
        mock.reset();
        for (const char* name : {"a11y-session", "a11y-stranger"}) QDBusConnection::disconnectFromBus(name);
    }

    PrivateSessionBus bus;
    std::optional<AccessibilityBusMock> mock;
    QDBusConnection session{QString()};
    QDBusConnection stranger{QString()};
};

}  // namespace

// Only the owner's boolean counts: a stranger's forged signal and a value of the wrong type
// change nothing. The owner's own repeats between them tell when both were seen.
TEST_F(AccessibilityBusTest, FollowsTheOwnersBooleanOnly)
{
    ASSERT_TRUE(mock->setEnabled(true));
    AccessibilityBusSwitch accessibility(session);
    QSignalSpy changes(&accessibility, &AccessibilityBusSwitch::enabledChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility.isEnabled(); }, kWaitMs)) << "read at start";

    ASSERT_TRUE(stranger.send(AccessibilityBusMock::changedSignal(false)));
    ASSERT_TRUE(stranger.interface()->isServiceRegistered(AccessibilityBusSwitch::kService).value());  // flushed
    // The owner announcing a number where a boolean belongs.
    ASSERT_TRUE(mock->announce(0));
    ASSERT_TRUE(mock->setEnabled(true));
    ASSERT_TRUE(mock->setEnabled(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accessibility.isEnabled(); }, kWaitMs));
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);

    // Turning it on goes to the owner, and comes back through its signal.
    ASSERT_TRUE(accessibility.enable());
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility.isEnabled(); }, kWaitMs));

    // The owner gone: off.
    mock->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accessibility.isEnabled(); }, kWaitMs));
}

// In a Wayland session the switch is neither followed nor turned, and nothing reads the
// screen; in X11 both follow the session.
TEST_F(AccessibilityBusTest, TheSessionDecidesWhatTheDesktopAllows)
{
    ASSERT_TRUE(mock->setEnabled(true));
    LinuxDesktopPermissions x11({true, session});
    LinuxDesktopPermissions wayland({false, session});
    x11.follow();
    wayland.follow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return x11.accessibilityEnabled(); }, kWaitMs));
    EXPECT_TRUE(x11.screenCaptureAllowed());
    EXPECT_FALSE(wayland.accessibilityEnabled());
    EXPECT_FALSE(wayland.enableAccessibility());
    EXPECT_FALSE(wayland.screenCaptureAllowed());

    QSignalSpy changes(&x11, &DesktopPermissions::changed);
    ASSERT_TRUE(mock->setEnabled(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !x11.accessibilityEnabled(); }, kWaitMs));
    EXPECT_GE(changes.count(), 1);
    ASSERT_TRUE(x11.enableAccessibility());
    ASSERT_TRUE(QTest::qWaitFor([&] { return x11.accessibilityEnabled(); }, kWaitMs));
}

// A microphone is a source that is no output's monitor; a server that goes away is no refusal.
TEST(PulseMicrophoneAccess, ReadsWhetherTheServerOffersAMicrophone)
{
    PrivatePulseAudio pulse;
    if (!pulse.isRunning()) GTEST_SKIP() << "No PulseAudio server to test with: " << pulse.error().toStdString();
    const std::shared_ptr<PulseAudioClient> client = PulseAudioClient::shared();
    PulseMicrophoneAccess access;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->isConnected(); }, kWaitMs));

    const std::optional<QString> module = pulse.pactl({"load-module", "module-null-source", "source_name=test_input"});
    ASSERT_TRUE(module) << pulse.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.state() == DesktopPermissions::Microphone::available; }, kWaitMs));
    // The microphone gone, the output's monitor is left: no microphone.
    ASSERT_TRUE(pulse.pactl({"unload-module", module->trimmed()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.state() == DesktopPermissions::Microphone::unknown; }, kWaitMs));
    ASSERT_TRUE(pulse.pactl({"list", "short", "sources"}).value_or("").contains(".monitor"));

    ASSERT_TRUE(pulse.pactl({"load-module", "module-null-source", "source_name=test_input"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.state() == DesktopPermissions::Microphone::available; }, kWaitMs));
    pulse.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->isConnected(); }, kWaitMs));
    EXPECT_EQ(access.state(), DesktopPermissions::Microphone::unknown);
}
