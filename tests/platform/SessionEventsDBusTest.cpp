#include "platform/SessionEvents.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QSignalSpy>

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
