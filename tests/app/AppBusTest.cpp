#include "app/AppBus.h"
#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "onboarding/OnboardingWindowController.h"

#include "settings/SettingsWindow.h"
#include "support/AppModelHarness.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs the event loop until `done` holds or `ms` pass; D-Bus traffic needs the loop.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QTimer wake;
    wake.start(10);
    const QDeadlineTimer deadline(ms);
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
        QObject::connect(&bus, &AppBus::launchRequested,
                         [this](const QStringList& arguments) { forwarded.push_back(arguments); });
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

    // A running instance whose delegate serves the bus.
    struct ServingApp {
        ServingApp(std::unique_ptr<Instance> instance, bool onboarded)
            : running(std::move(instance))
        {
            running->enter({});
            if (onboarded) harness.settings.setHasCompletedOnboarding(true);
            delegate.emplace(harness.settings, harness.scheduler, harness.platform(), QStringList{});
            delegate->serve(running->bus);
        }
        std::unique_ptr<Instance> running;
        AppModelHarness harness;
        std::optional<AppDelegate> delegate;
    };
    std::unique_ptr<ServingApp> serve(bool onboarded = false)
    {
        return std::make_unique<ServingApp>(instance("running"), onboarded);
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
    const auto app = serve();
    AppDelegate& delegate = *app->delegate;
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
    EXPECT_EQ(call("OpenSettings", {QString()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(pending.empty()) << "no page leaves the pending page alone";
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::tray);
}

// A page of another type is no page: the window opens at the page it showed last, and the
// sender gets no error. A string inside a variant still names its page.
TEST_F(AppBusTest, OpenSettingsTakesAPageOfAnyTypeAndKeepsThePageShownForANonString)
{
    const auto app = serve();
    AppDelegate& delegate = *app->delegate;
    ASSERT_EQ(call("OpenSettings", {QStringLiteral("calendar")}).type(), QDBusMessage::ReplyMessage);
    delegate.settingsWindow()->hide();
    std::vector<std::optional<QString>> pending;
    QObject::connect(&delegate.model(), &AppModel::pendingSettingsPageChanged, &context,
                     [&] { pending.push_back(delegate.model().pendingSettingsPage()); });

    const QVariantList nonPages[] = {
        {42},
        {true},
        {QStringList{"tray"}},
        {QByteArray("tray")},
        {QVariant::fromValue(QDBusVariant(7))},
        {QVariant::fromValue(QDBusObjectPath("/tray"))},
        {QStringLiteral("tray"), QStringLiteral("about")},
        {},
    };
    for (const QVariantList& arguments : nonPages) {
        const QDBusMessage reply = call("OpenSettings", arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_NE(delegate.settingsWindow(), nullptr);
        EXPECT_TRUE(delegate.settingsWindow()->isVisible());
        EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::calendar);
        delegate.settingsWindow()->hide();
    }
    EXPECT_TRUE(pending.empty());

    EXPECT_EQ(call("OpenSettings", {QVariant::fromValue(QDBusVariant(QStringLiteral("about")))}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::about);
}

TEST(OnboardingCommandTest, OnlyFinishOrAStepNumberIsACommand)
{
    using C = OnboardingCommand;
    using S = OnboardingStep;
    const std::pair<QString, std::optional<C>> cases[] = {
        {"finish", C::finish()},
        {"Finish", std::nullopt},
        {"finish ", std::nullopt},
        {"3", C::show(S::calendar)},
        {"+2", C::show(S::accessibility)},
        {"-0", C::show(S::welcome)},
        {"0004", C::show(S::unlocks)},
        {"5", std::nullopt},
        {"-1", std::nullopt},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1.0", std::nullopt},
        {"\u0663", std::nullopt},                    // an Arabic-Indic three
        {"00000000000000000001", C::show(S::demo)},  // twenty digits, within range
        {"18446744073709551617", std::nullopt},      // twenty digits, past 64 bits
        {"-9223372036854775808", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseOnboardingCommand(text), expected) << text.toStdString();

    EXPECT_EQ(AppBus::onboardingCommand({QStringLiteral("1")}), C::show(S::demo));
    EXPECT_EQ(AppBus::onboardingCommand({QVariant::fromValue(QDBusVariant(QStringLiteral("finish")))}), C::finish());
    EXPECT_EQ(AppBus::onboardingCommand({3}), std::nullopt) << "a number is not a string";
    EXPECT_EQ(AppBus::onboardingCommand({}), std::nullopt);
    EXPECT_EQ(AppBus::onboardingCommand({QStringLiteral("1"), QStringLiteral("2")}), std::nullopt);
}

TEST_F(AppBusTest, OnboardingCommandsDriveTheOpenWizardOnly)
{
    const auto app = serve();
    AppDelegate& delegate = *app->delegate;
    EXPECT_EQ(call("OnboardingCommand", {QStringLiteral("3")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(delegate.onboarding().isOpen()) << "no wizard open: ignored";

    delegate.presentOnboarding(OnboardingStep::welcome);
    EXPECT_EQ(call("OnboardingCommand", {QStringLiteral("3")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(delegate.onboarding().step(), OnboardingStep::calendar);
    for (const QVariantList& ignored : {QVariantList{3}, QVariantList{QStringLiteral("Finish")},
                                        QVariantList{QStringLiteral(" 2")}, QVariantList{}}) {
        EXPECT_EQ(call("OnboardingCommand", ignored).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(delegate.onboarding().step(), OnboardingStep::calendar);
    }
    EXPECT_EQ(call("OnboardingCommand", {QStringLiteral("finish")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(delegate.onboarding().isOpen());
    EXPECT_TRUE(delegate.model().settings().hasCompletedOnboarding());
}

// Empty, huge and malformed arguments: the app answers each call (an error for an Activate of
// the wrong type), opens nothing it should not and keeps serving.
TEST_F(AppBusTest, EmptyHugeAndMalformedArgumentsAreAnsweredAndChangeNothingElse)
{
    const auto app = serve(true);
    auto& running = app->running;
    AppDelegate& delegate = *app->delegate;
    const QString huge(100 * 1024, u'x');

    EXPECT_EQ(call("OpenSettings", {huge}).type(), QDBusMessage::ReplyMessage);
    ASSERT_NE(delegate.settingsWindow(), nullptr);
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::general) << "an unknown page is ignored";
    EXPECT_EQ(delegate.model().pendingSettingsPage(), std::nullopt);

    const QVariantList malformedLaunches[] = {{}, {42}, {huge}, {QStringList{}, QStringList{}}};
    for (const QVariantList& arguments : malformedLaunches) {
        EXPECT_EQ(call("Activate", arguments).type(), QDBusMessage::ErrorMessage) << "Activate takes a string list";
    }
    EXPECT_TRUE(running->forwarded.empty());

    EXPECT_EQ(call("Activate", {QStringList{}}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call("Activate", {QStringList{huge, QStringLiteral("lumeva:") + huge, QString()}}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_EQ(running->forwarded.size(), 2u);
    EXPECT_EQ(running->forwarded.back().at(1).size(), huge.size() + 7);
}

// A thousand calls within a second, launches and settings requests mixed: every one is
// answered, the app still answers the next call, and there is one window.
TEST_F(AppBusTest, AStormOfCallsIsAnsweredAndOpensOneWindow)
{
    const auto app = serve(true);
    auto& running = app->running;
    AppDelegate& delegate = *app->delegate;

    QDBusConnection caller = QDBusConnection::connectToBus(sessionBus.address(), QStringLiteral("storm"));
    std::vector<QDBusPendingCall> calls;
    const QStringList pages{"tray", "", "nowhere", "about"};
    for (int i = 0; i < 1000; ++i) {
        const bool launch = i % 2 == 0;
        QDBusMessage message =
            QDBusMessage::createMethodCall(AppBus::serviceName, AppBus::objectPath, AppBus::interfaceName,
                                           launch ? QStringLiteral("Activate") : QStringLiteral("OpenSettings"));
        if (launch) {
            message << (i % 4 == 0 ? QStringList{} : QStringList{QStringLiteral("lumeva:storm")});
        } else {
            message << pages.at((i / 2) % pages.size());
        }
        calls.push_back(caller.asyncCall(message));
    }
    // A thousand answers take a while on a slow machine (under the sanitizers, some seconds).
    ASSERT_TRUE(waitFor(
        [&] {
            return std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& c) { return c.isFinished(); });
        },
        60000));
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const QDBusPendingCall& c) { return c.isError(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("storm"));

    EXPECT_EQ(call("OpenSettings", {QStringLiteral("calendar")}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(delegate.settingsWindow()->selection(), SettingsPage::calendar);
    int visibleWindows = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) visibleWindows += widget->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleWindows, 1);
    EXPECT_EQ(running->forwarded.size(), 500u);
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
