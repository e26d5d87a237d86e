#include "platform/SessionEvents.h"
#include "platform/linux/DBusSessionEvents.h"

#include "platform/linux/DesktopAccent.h"
#include "platform/linux/DesktopMotion.h"
#include "platform/linux/PortalSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

}  // namespace

DBusSessionEvents::DBusSessionEvents(QObject* parent)
    : SessionEvents(parent)
{
}

DBusSessionEvents::DBusSessionEvents(const QDBusConnection& system, QObject* parent)
    : SessionEvents(parent)
    , system_(system)
{
}

DBusSessionEvents::~DBusSessionEvents() { stopObserving(); }

// Connected at first use, not when the object is made.
QDBusConnection DBusSessionEvents::systemBus() const { return system_ ? *system_ : QDBusConnection::systemBus(); }

void DBusSessionEvents::startObserving()
{
    if (observing_) return;
    observing_ = true;
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = systemBus();
    if (!session.isConnected()) qCInfo(lcSession) << "no session bus: lock, unlock and accent changes are not observed";

    // Any sender may emit these; only their content is used, and a lock from a stranger
    // merely closes the island.
    session.connect({}, kScreenSaverPath, kScreenSaverService, "ActiveChanged", this,
                    SLOT(screenSaverActiveChanged(bool)));
    session.connect({}, PortalSettings::path, PortalSettings::interface, "SettingChanged", this,
                    SLOT(portalSettingChanged(QDBusMessage)));
    if (system.isConnected()) {
        system.connect(kLogin1Service, kLogin1Path, kLogin1Manager, "PrepareForSleep", this, SLOT(sleepPrepared(bool)));
        findSession(qEnvironmentVariableIsEmpty("XDG_SESSION_ID") ? SessionLookup::byProcess : SessionLookup::byID);
    }
}

// Asks logind, without waiting, which of its session objects is ours. Every session on the
// machine announces its own locking; only ours concerns the island.
void DBusSessionEvents::findSession(SessionLookup lookup)
{
    QDBusMessage question;
    if (lookup == SessionLookup::byID) {
        question = QDBusMessage::createMethodCall(kLogin1Service, kLogin1Path, kLogin1Manager, "GetSession");
        question << qEnvironmentVariable("XDG_SESSION_ID");
    } else {
        question = QDBusMessage::createMethodCall(kLogin1Service, kLogin1Path, kLogin1Manager, "GetSessionByPID");
        question << quint32(QCoreApplication::applicationPid());
    }
    auto* call = new QDBusPendingCallWatcher(systemBus().asyncCall(question), this);
    pendingLookup_ = call;
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, lookup] { sessionFound(call, lookup); });
}

void DBusSessionEvents::sessionFound(QDBusPendingCallWatcher* call, SessionLookup lookup)
{
    call->deleteLater();
    if (call != pendingLookup_) return;  // observation stopped meanwhile
    pendingLookup_ = nullptr;
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // A session identifier logind does not know (left over from another login) is no
        // reason to give up: logind also knows which session this process belongs to.
        if (lookup == SessionLookup::byID) {
            findSession(SessionLookup::byProcess);
            return;
        }
        qCInfo(lcSession) << "logind names no session of this process; its lock and unlock are not observed:"
                          << reply.error().message();
        return;
    }
    sessionPath_ = reply.value().path();
    // Naming the service makes Qt take the signals only from the name's owner, logind itself.
    QDBusConnection system = systemBus();
    system.connect(kLogin1Service, sessionPath_, kLogin1Session, "Lock", this, SIGNAL(locked()));
    system.connect(kLogin1Service, sessionPath_, kLogin1Session, "Unlock", this, SIGNAL(unlocked()));
}

void DBusSessionEvents::stopObserving()
{
    if (!observing_) return;
    observing_ = false;
    delete pendingLookup_;  // an answer still on its way is not wanted any more
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = systemBus();
    session.disconnect({}, kScreenSaverPath, kScreenSaverService, "ActiveChanged", this,
                       SLOT(screenSaverActiveChanged(bool)));
    session.disconnect({}, PortalSettings::path, PortalSettings::interface, "SettingChanged", this,
                       SLOT(portalSettingChanged(QDBusMessage)));
    if (system.isConnected()) {
        if (!sessionPath_.isEmpty()) {
            system.disconnect(kLogin1Service, sessionPath_, kLogin1Session, "Lock", this, SIGNAL(locked()));
            system.disconnect(kLogin1Service, sessionPath_, kLogin1Session, "Unlock", this, SIGNAL(unlocked()));
        }
        system.disconnect(kLogin1Service, kLogin1Path, kLogin1Manager, "PrepareForSleep", this,
                          SLOT(sleepPrepared(bool)));
    }
    sessionPath_.clear();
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
    } else if (args.at(0).toString() == QLatin1String(DesktopMotion::group) &&
               args.at(1).toString() == QLatin1String(DesktopMotion::key)) {
        const std::optional<bool> reduce = DesktopMotion::reducesMotion(args.at(2));
        if (!reduce) return;
        ++motionGeneration_;
        emit reduceMotionChanged(*reduce);
    }
}

void DBusSessionEvents::refreshAccent()
{
    const std::uint64_t generation = ++accentGeneration_;
    DesktopAccent::read(QDBusConnection::sessionBus(), this, [this, generation](std::optional<QColor> accent) {
        if (generation == accentGeneration_) emit accentColorChanged(accent);
    });
}

void DBusSessionEvents::refreshMotion()
{
    const std::uint64_t generation = ++motionGeneration_;
    DesktopMotion::read(QDBusConnection::sessionBus(), this, [this, generation](bool reduce) {
        if (generation == motionGeneration_) emit reduceMotionChanged(reduce);
    });
}
