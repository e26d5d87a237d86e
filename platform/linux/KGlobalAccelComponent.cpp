#include "platform/linux/KGlobalAccelComponent.h"

#include "platform/TypedValue.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKGlobalAccel, "com.ardwent.halvern.hotkey")

namespace {

const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");

// setShortcut's flags: the keys are the action's present ones, taken as given rather than from
// what the service saved for the component.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

// The service answers from the compositor's own thread; a compositor that does not answer
// within this time holds the app no longer.
constexpr int kCallTimeoutMs = 1000;

// Names the service hands on from other programs; far longer ones are no action's.
constexpr qsizetype kMaxName = 1024;

}  // namespace

const QString KGlobalAccelComponent::service = QStringLiteral("org.kde.kglobalaccel");

std::optional<KGlobalAccelComponent::Event> KGlobalAccelComponent::event(const QVariantList& arguments)
{
    if (arguments.size() != 3) return std::nullopt;
    const std::optional<QString> component = dbus::typed<QString>(arguments[0]);
    const std::optional<QString> action = dbus::typed<QString>(arguments[1]);
    if (!component || !action || component->size() > kMaxName || action->size() > kMaxName) return std::nullopt;
    return Event{*component, *action};
}

bool KGlobalAccelComponent::isRunning(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(service);
    return registered.isValid() && registered.value();
}

KGlobalAccelComponent::KGlobalAccelComponent(QDBusConnection bus, QString name, QString friendlyName, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
    , name_(std::move(name))
    , friendlyName_(std::move(friendlyName))
{
    // Every component's object: the app's own actions, and the presses of others that tell a
    // chord in progress that another key took part.
    bus_.connect(service, QString(), kComponentInterface, QStringLiteral("globalShortcutPressed"), this,
                 SLOT(hearPress(QDBusMessage)));
    bus_.connect(service, QString(), kComponentInterface, QStringLiteral("globalShortcutReleased"), this,
                 SLOT(hearRelease(QDBusMessage)));
}

KGlobalAccelComponent::KGlobalAccelComponent(QDBusConnection bus, QObject* parent)
    : KGlobalAccelComponent(std::move(bus), QCoreApplication::applicationName(),
                            QGuiApplication::applicationDisplayName(), parent)
{
}

QStringList KGlobalAccelComponent::actionId(const QString& action) const
{
    return {name_, action, friendlyName_, action};
}

QDBusMessage KGlobalAccelComponent::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, kPath, kInterface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcKGlobalAccel).noquote() << "the global shortcut service refused" << method << reply.errorMessage();
    }
    return reply;
}

QList<int> KGlobalAccelComponent::setKeys(const QString& action, const QList<int>& keys)
{
    const QStringList id = actionId(action);
    if (call(QStringLiteral("doRegister"), {id}).type() != QDBusMessage::ReplyMessage) return {};
    const QDBusReply<QList<int>> given =
        call(QStringLiteral("setShortcut"), {id, QVariant::fromValue(keys), kSetPresent | kNoAutoloading});
    if (!given.isValid()) return {};
    QList<int> taken = given.value();
    taken.removeAll(0);
    return taken;
}

void KGlobalAccelComponent::release(const QString& action) { call(QStringLiteral("setInactive"), {actionId(action)}); }

void KGlobalAccelComponent::hearPress(const QDBusMessage& message)
{
    const std::optional<Event> heard = event(message.arguments());
    if (!heard) return;
    if (heard->component == name_) {
        emit pressed(heard->action);
    } else {
        emit pressedElsewhere();
    }
}

void KGlobalAccelComponent::hearRelease(const QDBusMessage& message)
{
    const std::optional<Event> heard = event(message.arguments());
    if (heard && heard->component == name_) emit released(heard->action);
}
