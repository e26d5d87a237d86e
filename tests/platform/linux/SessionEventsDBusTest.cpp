#include "platform/linux/DesktopAccent.h"
#include "platform/linux/DesktopMotion.h"
#include "platform/SessionEvents.h"
#include "platform/linux/DBusSessionEvents.h"
#include "support/FakePortal.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDBusObjectPath>
#include <QSignalSpy>

#include <optional>
#include <limits>
#include <memory>

namespace {

// Delivers queued D-Bus traffic until `spy` has `count` signals or the deadline passes.
bool waitFor(QSignalSpy& spy, int count, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (spy.count() < count && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return spy.count() >= count;
}

void emitFrom(QDBusConnection& sender, const char* path, const char* interface, const char* name, QVariantList args)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(args);
    ASSERT_TRUE(sender.send(message));
}

}  // namespace

// The screen saver and the desktop portal speak on a real (private) session bus.
TEST(DBusSessionEvents, ScreenSaverAndPortalSignalsArrive)
{
    PrivateSessionBus& bus = processSessionBus();
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    {
        DBusSessionEvents events;
        QSignalSpy locked(&events, &SessionEvents::locked);
        QSignalSpy unlocked(&events, &SessionEvents::unlocked);
        QSignalSpy accent(&events, &SessionEvents::accentColorChanged);
        events.startObserving();

        QDBusConnection sender = QDBusConnection::connectToBus(bus.address(), "screensaver");
        ASSERT_TRUE(sender.isConnected());
        emitFrom(sender, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
        ASSERT_TRUE(waitFor(locked, 1));
        emitFrom(sender, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});
        ASSERT_TRUE(waitFor(unlocked, 1));
        emitFrom(sender, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
                 {"org.freedesktop.appearance", "color-scheme", QVariant::fromValue(QDBusVariant(1u))});
        emitFrom(sender, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
                 {"org.freedesktop.appearance", "accent-color", QVariant::fromValue(QDBusVariant(1u))});
        ASSERT_TRUE(waitFor(accent, 1));
        EXPECT_EQ(accent.count(), 1) << "only the accent colour counts";

        events.stopObserving();
        emitFrom(sender, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
        EXPECT_FALSE(waitFor(locked, 2, 300)) << "nothing after stopObserving";
        QDBusConnection::disconnectFromBus("screensaver");
    }
}

namespace {

constexpr auto kLogin1Service = "org.freedesktop.login1";
constexpr auto kSessionInterface = "org.freedesktop.login1.Session";

QString sessionPath(const QString& id) { return "/org/freedesktop/login1/session/" + id; }

// logind's session lookups, as far as the island asks them: every session identifier but
// "stale" is known, and this process belongs to the session "mine".
class FakeLogin1Manager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList asked;

public slots:
    QDBusObjectPath GetSession(const QString& id, const QDBusMessage& message)
    {
        asked << "GetSession " + id;
        if (id == QLatin1String("stale")) {
            sendErrorReply(message, "No session " + id);
            return {};
        }
        return QDBusObjectPath(sessionPath(id));
    }
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        asked << QStringLiteral("GetSessionByPID %1").arg(pid);
        return QDBusObjectPath(sessionPath("mine"));
    }

public:
    std::optional<QDBusConnection> bus;

private:
    void sendErrorReply(const QDBusMessage& message, const QString& text)
    {
        message.setDelayedReply(true);
        bus->send(message.createErrorReply("org.freedesktop.login1.NoSuchSession", text));
    }
};

// logind on a private bus standing in for the system bus, and a stranger on the same bus.
class Login1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        logind = QDBusConnection::connectToBus(bus.address(), "fake-logind");
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService(kLogin1Service));
        manager.bus = logind;
        ASSERT_TRUE(logind.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots));
        stranger = QDBusConnection::connectToBus(bus.address(), "stranger");
        system = QDBusConnection::connectToBus(bus.address(), "system-of-the-app");
        ASSERT_TRUE(stranger.isConnected() && system.isConnected());
        if (qEnvironmentVariableIsSet("XDG_SESSION_ID")) previousSessionID = qgetenv("XDG_SESSION_ID");
    }
    void TearDown() override
    {
        if (previousSessionID) {
            qputenv("XDG_SESSION_ID", *previousSessionID);
        } else {
            qunsetenv("XDG_SESSION_ID");
        }
        for (const char* name : {"fake-logind", "stranger", "system-of-the-app"})
            QDBusConnection::disconnectFromBus(name);
    }

    // Lets D-Bus traffic through until the events follow a session (or the deadline passes).
    static bool waitForSession(const DBusSessionEvents& events)
    {
        QDeadlineTimer deadline(5000);
        while (events.followedSession().isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return !events.followedSession().isEmpty();
    }
    static void settle(int ms = 300)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    PrivateSessionBus bus;
    FakeLogin1Manager manager;
    QDBusConnection logind{QString()};
    QDBusConnection stranger{QString()};
    QDBusConnection system{QString()};
    std::optional<QByteArray> previousSessionID;
};

}  // namespace

// Every session on the machine announces its own locking: only this session's, and only from
// logind itself, locks the island.
TEST_F(Login1Test, LockAndUnlockComeOnlyFromLogindForThisSession)
{
    const struct {
        const char* sessionID;  // nothing: not set
        QString followed;
        QStringList asked;
    } cases[] = {
        {"c7", sessionPath("c7"), {"GetSession c7"}},
        {nullptr, sessionPath("mine"), {QStringLiteral("GetSessionByPID %1").arg(QCoreApplication::applicationPid())}},
        {"stale",
         sessionPath("mine"),
         {"GetSession stale", QStringLiteral("GetSessionByPID %1").arg(QCoreApplication::applicationPid())}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sessionID ? row.sessionID : "no session identifier");
        if (row.sessionID) {
            qputenv("XDG_SESSION_ID", row.sessionID);
        } else {
            qunsetenv("XDG_SESSION_ID");
        }
        manager.asked.clear();
        DBusSessionEvents events(system);
        QSignalSpy locked(&events, &SessionEvents::locked);
        QSignalSpy unlocked(&events, &SessionEvents::unlocked);
        events.startObserving();
        EXPECT_TRUE(events.followedSession().isEmpty()) << "the answer is not waited for";
        ASSERT_TRUE(waitForSession(events));
        EXPECT_EQ(events.followedSession(), row.followed);
        EXPECT_EQ(manager.asked, row.asked);

        // Another session's lock, then this session's lock from someone who is not logind,
        // then this session's own lock and unlock.
        emitFrom(logind, qPrintable(sessionPath("other")), kSessionInterface, "Lock", {});
        emitFrom(stranger, qPrintable(row.followed), kSessionInterface, "Lock", {});
        emitFrom(stranger, qPrintable(row.followed), kSessionInterface, "Unlock", {});
        settle();
        EXPECT_EQ(locked.count(), 0);
        EXPECT_EQ(unlocked.count(), 0);
        emitFrom(logind, qPrintable(row.followed), kSessionInterface, "Lock", {});
        ASSERT_TRUE(waitFor(locked, 1));
        emitFrom(logind, qPrintable(row.followed), kSessionInterface, "Unlock", {});
        ASSERT_TRUE(waitFor(unlocked, 1));
        settle(100);
        EXPECT_EQ(locked.count(), 1);
        EXPECT_EQ(unlocked.count(), 1);

        events.stopObserving();
        EXPECT_TRUE(events.followedSession().isEmpty());
        emitFrom(logind, qPrintable(row.followed), kSessionInterface, "Lock", {});
        EXPECT_FALSE(waitFor(locked, 2, 300)) << "nothing after stopObserving";
    }
}

// Observation that stops before logind answers follows nothing when the answer comes; a
// logind that knows no session of this process leaves the island unlocked by it.
TEST_F(Login1Test, AnAnswerAfterStoppingOrNoAnswerFollowsNothing)
{
    qputenv("XDG_SESSION_ID", "c7");
    DBusSessionEvents events(system);
    QSignalSpy locked(&events, &SessionEvents::locked);
    events.startObserving();
    events.stopObserving();
    settle();
    EXPECT_FALSE(manager.asked.isEmpty()) << "the question went out";
    EXPECT_TRUE(events.followedSession().isEmpty());
    emitFrom(logind, qPrintable(sessionPath("c7")), kSessionInterface, "Lock", {});
    EXPECT_FALSE(waitFor(locked, 1, 300));

    // No logind on the bus at all: the question fails and nothing is followed.
    logind.unregisterService(kLogin1Service);
    events.startObserving();
    settle();
    EXPECT_TRUE(events.followedSession().isEmpty());
    events.stopObserving();
}

TEST(DesktopAccent, PortalColourComponentsOutsideZeroToOneMeanNoAccent)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double red, green, blue;
        bool accent;
    };
    const Case cases[] = {
        {0.2, 0.4, 0.6, true},   {0, 0, 0, true},          {1, 1, 1, true},        {-1, -1, -1, false},
        {1.01, 0.5, 0.5, false}, {0.5, -0.01, 0.5, false}, {0.5, 0.5, nan, false},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> colour = DesktopAccent::fromComponents(c.red, c.green, c.blue);
        EXPECT_EQ(colour.has_value(), c.accent) << c.red << " " << c.green << " " << c.blue;
        if (colour) {
            EXPECT_NEAR(colour->redF(), c.red, 1e-6);
        }
    }
    EXPECT_FALSE(DesktopAccent::fromPortalValue(QVariant::fromValue(QDBusVariant(1u)))) << "not a colour";
}

// The session's accent colour against a fake portal on a session bus of the test's own.
class SessionAccent : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!portal.skipReason().isEmpty()) {
            GTEST_SKIP() << "no D-Bus to test with: " << portal.skipReason().toStdString();
        }
        events = std::make_unique<DBusSessionEvents>();
        changes = std::make_unique<QSignalSpy>(events.get(), &SessionEvents::accentColorChanged);
        events->startObserving();
    }
    void TearDown() override { events.reset(); }

    // The accents reported so far; none stands for "the desktop sets none".
    QList<std::optional<QColor>> reported() const
    {
        QList<std::optional<QColor>> accents;
        for (const QList<QVariant>& change : *changes) accents.append(change.first().value<std::optional<QColor>>());
        return accents;
    }

    PortalOnPrivateBus portal;
    std::unique_ptr<DBusSessionEvents> events;
    std::unique_ptr<QSignalSpy> changes;
};

TEST_F(SessionAccent, ReadsTheDesktopAccentAndFollowsItsChanges)
{
    portal.portal.accent = {{0.2, 0.4, 0.8}};
    events->refreshAccent();
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 1; }));
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(0.9, 0.1, 0.1)));
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 2; }));
    // The desktop unsets its accent: out-of-range components.
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(-1, -1, -1)));
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 3; }));

    EXPECT_EQ(reported(), (QList<std::optional<QColor>>{QColor::fromRgbF(0.2f, 0.4f, 0.8f),
                                                        QColor::fromRgbF(0.9f, 0.1f, 0.1f), std::nullopt}));
    EXPECT_EQ(portal.portal.reads, 1) << "changes come with the signal, without reading again";
}

TEST_F(SessionAccent, IgnoresOtherSettings)
{
    ASSERT_TRUE(portal.emitSettingChanged("color-scheme", QVariant::fromValue(1u)));
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(0.1, 0.9, 0.1)));
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 1; }));
    EXPECT_EQ(reported(), (QList<std::optional<QColor>>{QColor::fromRgbF(0.1f, 0.9f, 0.1f)}));
}

TEST_F(SessionAccent, FallsBackToReadOnAnOlderPortal)
{
    portal.portal.accent = {{0.5, 0.25, 1.0}};
    portal.portal.readOneMissing = true;
    events->refreshAccent();
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 1; }));
    EXPECT_EQ(reported(), (QList<std::optional<QColor>>{QColor::fromRgbF(0.5f, 0.25f, 1.0f)}));
}

TEST_F(SessionAccent, ADesktopWithoutAnAccentReportsNone)
{
    events->refreshAccent();  // the portal answers "not found"
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 1; }));
    EXPECT_EQ(reported(), (QList<std::optional<QColor>>{std::nullopt}));
}

TEST_F(SessionAccent, AnAnswerOvertakenByASignalIsDropped)
{
    portal.portal.accent = {{0.2, 0.4, 0.8}};
    portal.portal.holdAnswers = true;
    events->refreshAccent();
    ASSERT_TRUE(waitUntil([&] { return portal.portal.reads == 1; }));
    // A change arrives while the read is still unanswered, so it is newer than the answer.
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(0.9, 0.9, 0.1)));
    ASSERT_TRUE(waitUntil([&] { return changes->count() == 1; }));
    portal.portal.releaseAnswers();

    // A later read's answer comes after the held one on the same connection: once it shows, the
    // stale answer has been dealt with.
    portal.portal.holdAnswers = false;
    portal.portal.accent = {{0.1, 0.9, 0.9}};
    events->refreshAccent();
    const QColor last = QColor::fromRgbF(0.1f, 0.9f, 0.9f);
    ASSERT_TRUE(waitUntil([&] { return reported().last() == last; }));
    EXPECT_EQ(reported(),
              (QList<std::optional<QColor>>{QColor::fromRgbF(0.9f, 0.9f, 0.1f), QColor::fromRgbF(0.1f, 0.9f, 0.9f)}))
        << "the stale answer must not show in between";
}

// The desktop's animation switch comes from the same portal, read once and then followed.
TEST_F(SessionAccent, TheDesktopsAnimationSwitchIsReadAndFollowed)
{
    QSignalSpy motion(events.get(), &SessionEvents::reduceMotionChanged);
    portal.portal.animations = false;
    events->refreshMotion();
    ASSERT_TRUE(waitUntil([&] { return motion.count() == 1; }));
    EXPECT_TRUE(motion.at(0).first().toBool()) << "animations off: less motion";

    const QString group = DesktopMotion::group;
    ASSERT_TRUE(portal.emitSettingChanged(group, "enable-animations", QVariant::fromValue(1u)));  // not a switch
    ASSERT_TRUE(portal.emitSettingChanged(group, "enable-animations", true));
    ASSERT_TRUE(waitUntil([&] { return motion.count() == 2; }));
    EXPECT_FALSE(motion.at(1).first().toBool());
    EXPECT_EQ(changes->count(), 0) << "the accent did not change";

    portal.portal.animations.reset();
    events->refreshMotion();  // a desktop without the switch moves as usual
    ASSERT_TRUE(waitUntil([&] { return motion.count() == 3; }));
    EXPECT_FALSE(motion.at(2).first().toBool());
}

#include "SessionEventsDBusTest.moc"
