#include "platform/linux/NotificationsInhibitedSource.h"

#include "platform/linux/DBusCalls.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDoNotDisturb)

namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr auto kInhibited = "Inhibited";
// A server that takes longer than this to answer a property read is taken as not offering it.
constexpr int kReadTimeoutMs = 1000;

QDBusMessage inhibitedGet()
{
    // A server that is only activatable is not started by a look at its state.
    QDBusMessage get = dbus::propertyGet(kService, kPath, kInterface, kInhibited);
    get.setAutoStartService(false);
    return get;
}

// The boolean a property read answered; nothing for an error or another type.
std::optional<bool> inhibitedOf(const QDBusMessage& reply)
{
    return dbus::typed<bool>(dbus::propertyValue(reply).value_or(QVariant()));
}

}  // namespace

NotificationsInhibitedSource::NotificationsInhibitedSource(QDBusConnection bus, QObject* parent)
    : DoNotDisturbSource(parent)
    , bus_(std::move(bus))
{
}

NotificationsInhibitedSource::~NotificationsInhibitedSource() { unwatch(); }

std::optional<bool> NotificationsInhibitedSource::read(const QDBusConnection& bus)
{
    if (!bus.isConnected()) return std::nullopt;
    return inhibitedOf(bus.call(inhibitedGet(), QDBus::Block, kReadTimeoutMs));
}

bool NotificationsInhibitedSource::watch()
{
    if (watching_) return true;
    // Subscribed by the well-known name: the bus and Qt pass on only what its current owner sends.
    if (!bus_.connect(kService, kPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)))) {
        qCWarning(lcDoNotDisturb) << "cannot follow the notification server:" << bus_.lastError().message();
        return false;
    }
    ownerWatcher_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kService), bus_,
                                                          QDBusServiceWatcher::WatchForOwnerChange);
    connect(ownerWatcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A restarted server may come back with another state; a gone one keeps the last.
                // An answer of the old owner still on its way is dropped.
                ++generation_;
                if (!newOwner.isEmpty()) rereadLater();
            });
    watching_ = true;
    ++generation_;
    // Read after subscribing, so no change falls between the reading and the first report.
    if (const std::optional<bool> on = read(bus_)) on_ = *on;
    return true;
}

void NotificationsInhibitedSource::unwatch()
{
    if (!watching_) return;
    watching_ = false;
    ++generation_;
    ownerWatcher_.reset();
    bus_.disconnect(kService, kPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void NotificationsInhibitedSource::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                                     const QStringList& invalidated)
{
    if (!watching_ || interface != QLatin1String(kInterface)) return;
    const auto value = changed.constFind(QString::fromLatin1(kInhibited));
    if (value != changed.constEnd()) {
        if (const std::optional<bool> on = dbus::typed<bool>(*value)) take(*on);
    } else if (invalidated.contains(QLatin1String(kInhibited))) {
        rereadLater();
    }
}

void NotificationsInhibitedSource::rereadLater()
{
    const quint64 asked = generation_;
    dbus::callWithoutStarting(
        bus_, this, inhibitedGet(),
        [this, asked](const QDBusMessage& reply) {
            if (!watching_ || asked != generation_) return;
            if (const std::optional<bool> on = inhibitedOf(reply)) take(*on);
        },
        kReadTimeoutMs);
}

void NotificationsInhibitedSource::take(bool on)
{
    if (on == on_) return;
    on_ = on;
    emit changed();
}
