#include "sensing/SystemTelemetryService.h"

#include "foundation/VirtualScheduler.h"
#include "platform/AudioOutput.h"
#include "platform/fakes/FakeAudioOutput.h"
#include "platform/Backlight.h"
#include "platform/fakes/FakeBacklight.h"
#include "platform/PowerSource.h"
#include "platform/linux/UPowerSource.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

constexpr auto kUPower = "org.freedesktop.UPower";
constexpr auto kDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// UPower as python-dbusmock plays it, on a private bus that stands in for the system bus, with
// the telemetry (fake audio and backlight, a virtual clock) reading it through UPowerSource.
class TelemetryUPowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        system = QDBusConnection::connectToBus(bus.address(), "telemetry-system");
        ASSERT_TRUE(system.isConnected());
        startMock();
    }
    void startMock()
    {
        const DBusMockStart started = startDBusMock(mock, bus.address(), kUPower, {"--template", "upower"}, system);
        if (started.missing) GTEST_SKIP() << started.error.toStdString();
        ASSERT_TRUE(started.ok()) << started.error.toStdString();
    }
    void TearDown() override
    {
        service.reset();
        source.reset();
        QDBusConnection::disconnectFromBus("telemetry-system");
        stopDBusMock(mock);
    }

    // Sets one property as UPower would change it, with its PropertiesChanged.
    void set(const char* path, const char* interface, const char* name, const QVariant& value)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kUPower, path, "org.freedesktop.DBus.Properties", "Set");
        call << QString::fromLatin1(interface) << QString::fromLatin1(name) << QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = system.call(call);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    void setDevice(const char* name, const QVariant& value)
    {
        set(kDisplayDevice, "org.freedesktop.UPower.Device", name, value);
    }
    void setOnBattery(bool onBattery) { set("/org/freedesktop/UPower", kUPower, "OnBattery", onBattery); }

    // A battery at 80 %, discharging, 1.5 h left, on battery power.
    void addBattery()
    {
        setOnBattery(true);
        setDevice("Percentage", 80.0);
        setDevice("State", 2u);
        setDevice("TimeToEmpty", qlonglong(5400));
        setDevice("IsPresent", true);
        setDevice("Type", 2u);
    }

    // Starts following UPower once it has what the test set up, and ends the silent period.
    void startTelemetry()
    {
        source = std::make_unique<UPowerSource>(system);
        changes = std::make_unique<QSignalSpy>(source.get(), &PowerSource::changed);
        settle(300);
        service = std::make_unique<SystemTelemetryService>(
            scheduler, SystemTelemetryService::Sources{audio, backlight, *source},
            [this](const SystemTelemetryEvent& event) { events.push_back(event); });
        service->start();
        scheduler.advance(SystemTelemetryService::kSilentPeriod);
    }

    // Waits for the source to pass on `count` changes in all.
    bool waitForChanges(int count)
    {
        return QTest::qWaitFor([&] { return changes->count() >= count; }, 5000);
    }

    PrivateSessionBus bus;
    QProcess mock;
    QDBusConnection system{QString()};
    VirtualScheduler scheduler;
    FakeAudioOutput audio;
    FakeBacklight backlight;
    std::unique_ptr<UPowerSource> source;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<SystemTelemetryService> service;
    std::vector<SystemTelemetryEvent> events;
};

}  // namespace

TEST_F(TelemetryUPowerTest, PlugChargeAndUnplugReportWhileTheChargeDriftingDoesNot)
{
    addBattery();
    startTelemetry();
    ASSERT_EQ(service->battery(), (BatterySnapshot{0.8, false, false, 5400.0}));
    ASSERT_TRUE(events.empty());
    const int before = changes->count();

    setDevice("Percentage", 79.0);
    ASSERT_TRUE(waitForChanges(before + 1));
    EXPECT_TRUE(events.empty()) << "a falling charge is no event";
    EXPECT_DOUBLE_EQ(service->battery().level, 0.79);

    setOnBattery(false);
    ASSERT_TRUE(waitForChanges(before + 2));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.back(), SystemTelemetryEvent::ofPower({0.79, false, true, 5400.0}));

    setDevice("State", 1u);
    ASSERT_TRUE(waitForChanges(before + 3));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events.back().battery.isCharging);
    EXPECT_EQ(events.back().battery.statusText(), QStringLiteral("79% \u00B7 charging"));

    setDevice("State", 2u);
    setOnBattery(true);
    ASSERT_TRUE(waitForChanges(before + 5));
    ASSERT_EQ(events.size(), 4u) << "charging stopped, then unplugged";
    EXPECT_EQ(events.back(), SystemTelemetryEvent::ofPower({0.79, false, false, 5400.0}));

    // Anyone on the bus can send the signal; only UPower's own counts.
    QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), "stranger");
    QDBusMessage fake =
        QDBusMessage::createSignal("/org/freedesktop/UPower", "org.freedesktop.DBus.Properties", "PropertiesChanged");
    fake << QString::fromLatin1(kUPower) << QVariantMap{{"OnBattery", false}} << QStringList();
    ASSERT_TRUE(stranger.send(fake));
    settle(300);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_FALSE(service->battery().isPluggedIn);
    QDBusConnection::disconnectFromBus("stranger");
}

TEST_F(TelemetryUPowerTest, NoBatteryDeviceGivesTheFixedValuesAndNeverReportsPower)
{
    startTelemetry();
    EXPECT_EQ(service->battery(), BatterySnapshot{});

    setOnBattery(true);  // mains power comes and goes on a desktop too: no battery, no power event
    setOnBattery(false);
    setDevice("Percentage", 40.0);
    settle(300);
    EXPECT_EQ(source->state(), PowerSource::State{});
    EXPECT_EQ(service->battery(), BatterySnapshot{});
    EXPECT_TRUE(events.empty());
}

TEST_F(TelemetryUPowerTest, TheDaemonLeavingReadsAsNoBatteryAndItsReturnIsFollowed)
{
    addBattery();
    startTelemetry();
    ASSERT_TRUE(source->state().hasBattery);

    ASSERT_TRUE(stopDBusMock(mock));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !source->state().hasBattery; }, 5000));

    startMock();
    if (IsSkipped()) return;
    addBattery();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->state().hasBattery; }, 5000));
    EXPECT_DOUBLE_EQ(source->state().level, 0.8);
}
