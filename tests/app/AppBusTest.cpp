#include "app/AppBus.h"
#include "app/AppDelegate.h"
#include "app/SingleInstance.h"

#include "settings/SettingsWindow.h"
#include "support/AppModelHarness.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs the event loop until `done` holds or five seconds pass; D-Bus traffic needs the loop.
bool waitFor(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(10);
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Lets everything the bus has already sent to `connection` arrive: the bus delivers in order,
// so once a reply to a new call is back, nothing sent earlier is still on the way.
void drain(const QString& connection)
{
    QDBusConnection(connection).interface()->isServiceRegistered(AppBus::serviceName);
    QCoreApplication::processEvents();
}

// One launch of the app: its own connection to the bus, its bus object and its gate.
struct Instance {
    Instance(const QString& address, const QString& name, VirtualScheduler& scheduler)
        : connectionName(name)
        , bus(QDBusConnection::connectToBus(address, name))
        , gate(bus, scheduler)
    {
        gate.onExit = [this](int code) { exitCode = code; };
        QObject::connect(&bus, &AppBus::launchRequested, [this](const QStringList& arguments) {
            forwarded.push_back(arguments);
        });
    }
    ~Instance() { QDBusConnection::disconnectFromBus(connectionName); }

    void enter(const QStringList& arguments, bool isRelaunch = false)
    {
        gate.enter(arguments, isRelaunch, [this] { launched = true; });
    }

    QString connectionName;
    AppBus bus;
    SingleInstance gate;
    bool launched = false;
    std::optional<int> exitCode;
    std::vector<QStringList> forwarded;
};

class AppBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sessionBus.isRunning()) GTEST_SKIP() << sessionBus.error().toStdString();
    }

    std::unique_ptr<Instance> instance(const QString& name)
    {
        return std::make_unique<Instance>(sessionBus.address(), name, scheduler);
    }

    // Calls a method of the running instance as another process would.
    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        QDBusConnection caller = QDBusConnection::connectToBus(sessionBus.address(), QStringLiteral("caller"));
        QDBusMessage message =
            QDBusMessage::createMethodCall(AppBus::serviceName, AppBus::objectPath, AppBus::interfaceName, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = caller.asyncCall(message);
        waitFor([&] { return pending.isFinished(); });
        const QDBusMessage reply = pending.reply();
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
        return reply;
    }

    bool nameIsOwned()
    {
        QDBusConnection probe = QDBusConnection::connectToBus(sessionBus.address(), QStringLiteral("probe"));
        const bool owned = probe.interface()->isServiceRegistered(AppBus::serviceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        return owned;
    }

    PrivateSessionBus sessionBus;
    VirtualScheduler scheduler;
    QObject context;
};

TEST_F(AppBusTest, ASecondLaunchHandsItsArgumentsToTheFirstAndEnds)
{
    auto first = instance("first");
    first->enter({});
    EXPECT_TRUE(first->launched);

    auto second = instance("second");
    second->enter({"lumeva:hello", "two words"});
    EXPECT_FALSE(second->launched);
    ASSERT_TRUE(waitFor([&] { return second->exitCode.has_value(); }));
    EXPECT_EQ(second->exitCode, 0);
    ASSERT_EQ(first->forwarded.size(), 1u);
    EXPECT_EQ(first->forwarded.front(), QStringList({"lumeva:hello", "two words"}));
}

TEST_F(AppBusTest, ARelaunchWaitsForThePreviousInstanceToQuit)
{
    auto previous = instance("previous");
    previous->enter({});

    auto relaunched = instance("relaunched");
    relaunched->enter({"--silent-relaunch"}, true);
    drain(relaunched->connectionName);
    EXPECT_FALSE(relaunched->launched);
    EXPECT_FALSE(relaunched->exitCode);

    previous.reset();
    ASSERT_TRUE(waitFor([&] { return relaunched->launched; }));
    EXPECT_FALSE(relaunched->exitCode);
}

TEST_F(AppBusTest, ARelaunchGivesUpWhenThePreviousInstanceStays)
{
    auto previous = instance("previous");
    previous->enter({});
    auto relaunched = instance("relaunched");
    relaunched->enter({}, true);

    scheduler.advance(SingleInstance::relaunchPatience);
    EXPECT_EQ(relaunched->exitCode, 1);
    previous.reset();
    EXPECT_TRUE(waitFor([&] { return !nameIsOwned(); })) << "it left the line when it gave up";
    drain(relaunched->connectionName);
    EXPECT_FALSE(relaunched->launched);
}

TEST_F(AppBusTest, OpenSettingsReachesTheModelAndTheWindowIgnoresUnknownPages)
{
    auto running = instance("running");
    running->enter({});
    AppModelHarness harness;
    AppDelegate delegate(harness.settings, harness.scheduler, harness.platform(), {});
    delegate.serve(running->bus);
    std::vector<std::optional<QString>> pending;
    QObject::connect(&delegate.model(), &AppModel::pendingSettingsPageChanged, &context,
                     [&] { pending.push_back(delegate.model().pendingSettingsPage()); });

    EXPECT_EQ(call("OpenSettings", {QStringLiteral("tray")}).type(), QDBusMessage::ReplyMessage);
    ASSERT_NE(delegate.settingsWindow(), nullptr);
    EXPECT_TRUE(delegate.settingsWindow()->isVisible());
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::tray);
    EXPECT_EQ(pending, (std::vector<std::optional<QString>>{QStringLiteral("tray"), std::nullopt}));

    EXPECT_EQ(call("OpenSettings", {QStringLiteral("nowhere")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::tray);
    EXPECT_EQ(delegate.model().pendingSettingsPage(), std::nullopt);

    pending.clear();
    EXPECT_EQ(call("OpenSettings", {42}).type(), QDBusMessage::ErrorMessage) << "a page must be a string";
    EXPECT_EQ(call("OpenSettings", {QString()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(pending.empty()) << "no page leaves the pending page alone";
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::tray);
}

TEST(SingleInstanceTest, WithoutABusTheAppRunsAloneAndARelaunchWaitsItsDelay)
{
    VirtualScheduler scheduler;
    AppBus bus(QDBusConnection(QStringLiteral("not connected")));
    SingleInstance gate(bus, scheduler);
    bool launched = false;
    gate.enter({}, true, [&] { launched = true; });
    scheduler.advance(SingleInstance::relaunchDelay - 0.01);
    EXPECT_FALSE(launched);
    scheduler.advance(0.01);
    EXPECT_TRUE(launched);

    AppBus other(QDBusConnection(QStringLiteral("not connected")));
    SingleInstance plain(other, scheduler);
    bool plainLaunched = false;
    plain.enter({}, false, [&] { plainLaunched = true; });
    EXPECT_TRUE(plainLaunched);
}

}  // namespace
