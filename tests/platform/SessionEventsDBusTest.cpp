#include "platform/DesktopAccent.h"
#include "platform/SessionEvents.h"
#include "support/FakePortal.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QSignalSpy>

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
    PrivateSessionBus bus;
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
    QDBusConnection::disconnectFromBus(QDBusConnection::sessionBus().name());
}

TEST(DesktopAccent, PortalColourComponentsOutsideZeroToOneMeanNoAccent)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double red, green, blue;
        bool accent;
    };
    const Case cases[] = {
        {0.2, 0.4, 0.6, true}, {0, 0, 0, true},      {1, 1, 1, true},     {-1, -1, -1, false},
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
    events->refreshAccent();
    // Sent before the portal can answer the read, so it is newer than the answer.
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(0.9, 0.9, 0.1)));
    ASSERT_TRUE(waitUntil([&] { return portal.portal.reads == 1; }));
    // A last change, sent after the answer: once it arrives, so has the answer.
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(0.1, 0.9, 0.9)));
    const QColor last = QColor::fromRgbF(0.1f, 0.9f, 0.9f);
    ASSERT_TRUE(waitUntil([&] { return !changes->isEmpty() && reported().last() == last; }));
    EXPECT_EQ(reported(), (QList<std::optional<QColor>>{QColor::fromRgbF(0.9f, 0.9f, 0.1f),
                                                        QColor::fromRgbF(0.1f, 0.9f, 0.9f)}))
        << "the stale answer must not show in between";
}
