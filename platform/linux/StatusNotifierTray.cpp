#include "platform/linux/StatusNotifierTray.h"

#include "platform/linux/DBusCalls.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace {

constexpr auto kWatcherPath = "/StatusNotifierWatcher";
constexpr auto kWatcherInterface = "org.kde.StatusNotifierWatcher";

}  // namespace

StatusNotifierTray::StatusNotifierTray(QDBusConnection bus, QObject* parent)
    : PanelTray(parent)
    , bus_(std::move(bus))
    , ownerWatcher_(new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this))
{
    if (!bus_.isConnected()) return;
    connect(ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty()) {
                    askForHost();
                    return;
                }
                ++generation_;  // an answer of the old watcher still on its way is dropped
                asking_ = false;
                take(false, false);
            });
    // Subscribed by the well-known name: only the current watcher is heard.
    const QString service = QString::fromLatin1(watcherService);
    bus_.connect(service, QString::fromLatin1(kWatcherPath), QString::fromLatin1(kWatcherInterface),
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    // Another host may still be registered: asked again.
    bus_.connect(service, QString::fromLatin1(kWatcherPath), QString::fromLatin1(kWatcherInterface),
                 QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(askForHost()));
    // Asked after the watch is set up, so an owner that comes in between is not missed.
    if (bus_.interface()->isServiceRegistered(service).value()) askForHost();
}

StatusNotifierTray::~StatusNotifierTray() = default;

void StatusNotifierTray::askForHost()
{
    const quint64 question = ++generation_;
    asking_ = true;
    take(true, host_);
    const QDBusMessage get =
        dbus::propertyGet(QString::fromLatin1(watcherService), QString::fromLatin1(kWatcherPath),
                          QString::fromLatin1(kWatcherInterface), QStringLiteral("IsStatusNotifierHostRegistered"));
    dbus::callWithoutStarting(bus_, this, get, [this, question](const QDBusMessage& reply) {
        if (question != generation_) return;
        asking_ = false;
        if (reply.type() == QDBusMessage::ErrorMessage && dbus::isNotRunning(reply)) {
            take(false, false);
            return;
        }
        // A watcher that does not say has no host to speak of.
        const std::optional<QVariant> value = dbus::propertyValue(reply);
        take(true, value && dbus::typed<bool>(*value).value_or(false));
    });
}

void StatusNotifierTray::hostRegistered()
{
    ++generation_;  // an older answer saying there is none comes too late
    asking_ = false;
    take(true, true);
}

void StatusNotifierTray::take(bool watcher, bool host)
{
    const bool was = isPresent();
    const bool hadWatcher = watcher_;
    watcher_ = watcher;
    host_ = host;
    if (watcher_ != hadWatcher) emit watcherChanged(watcher_);
    if (isPresent() != was) emit presentChanged(isPresent());
}
