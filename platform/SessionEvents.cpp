#include "platform/SessionEvents.h"

#include "platform/DesktopAccent.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "com.ardwent.halvern.session")

namespace {

constexpr auto kScreenSaverService = "org.freedesktop.ScreenSaver";
constexpr auto kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr auto kLogin1Service = "org.freedesktop.login1";
constexpr auto kLogin1Path = "/org/freedesktop/login1";
constexpr auto kLogin1Manager = "org.freedesktop.login1.Manager";
constexpr auto kLogin1Session = "org.freedesktop.login1.Session";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kPortalSettings = "org.freedesktop.portal.Settings";

}  // namespace

DBusSessionEvents::~DBusSessionEvents() { stopObserving(); }

void DBusSessionEvents::startObserving()
{
    if (observing_) return;
    observing_ = true;
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = QDBusConnection::systemBus();
    if (!session.isConnected()) qCInfo(lcSession) << "no session bus: lock, unlock and accent changes are not observed";

    // Any sender may emit these; only their content is used, and a lock from a stranger
    // merely closes the island.
    session.connect({}, kScreenSaverPath, kScreenSaverService, "ActiveChanged", this,
                    SLOT(screenSaverActiveChanged(bool)));
    session.connect({}, kPortalPath, kPortalSettings, "SettingChanged", this,
                    SLOT(portalSettingChanged(QDBusMessage)));
    if (system.isConnected()) {
        system.connect(kLogin1Service, {}, kLogin1Session, "Lock", this, SIGNAL(locked()));
        system.connect(kLogin1Service, {}, kLogin1Session, "Unlock", this, SIGNAL(unlocked()));
        system.connect(kLogin1Service, kLogin1Path, kLogin1Manager, "PrepareForSleep", this, SLOT(sleepPrepared(bool)));
    }
}

void DBusSessionEvents::stopObserving()
{
    if (!observing_) return;
    observing_ = false;
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = QDBusConnection::systemBus();
    session.disconnect({}, kScreenSaverPath, kScreenSaverService, "ActiveChanged", this,
                       SLOT(screenSaverActiveChanged(bool)));
    session.disconnect({}, kPortalPath, kPortalSettings, "SettingChanged", this,
                       SLOT(portalSettingChanged(QDBusMessage)));
    if (system.isConnected()) {
        system.disconnect(kLogin1Service, {}, kLogin1Session, "Lock", this, SIGNAL(locked()));
        system.disconnect(kLogin1Service, {}, kLogin1Session, "Unlock", this, SIGNAL(unlocked()));
        system.disconnect(kLogin1Service, kLogin1Path, kLogin1Manager, "PrepareForSleep", this,
                          SLOT(sleepPrepared(bool)));
    }
}

void DBusSessionEvents::screenSaverActiveChanged(bool active)
{
    if (active) {
        emit locked();
    } else {
        emit unlocked();
    }
}

void DBusSessionEvents::sleepPrepared(bool sleeping)
{
    if (!sleeping) emit woke();
}

void DBusSessionEvents::portalSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 3) return;
    if (args.at(0).toString() == QLatin1String(DesktopAccent::group) &&
        args.at(1).toString() == QLatin1String(DesktopAccent::key)) {
        ++accentGeneration_;
        emit accentColorChanged(DesktopAccent::fromPortalValue(args.at(2)));
    }
}

void DBusSessionEvents::refreshAccent()
{
    const std::uint64_t generation = ++accentGeneration_;
    DesktopAccent::read(QDBusConnection::sessionBus(), this, [this, generation](std::optional<QColor> accent) {
        if (generation == accentGeneration_) emit accentColorChanged(accent);
    });
}
