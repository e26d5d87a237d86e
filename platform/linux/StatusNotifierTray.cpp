#include "platform/linux/StatusNotifierTray.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

std::unique_ptr<PanelTray> PanelTray::create()
{
    return std::make_unique<StatusNotifierTray>(QDBusConnection::sessionBus());
}

StatusNotifierTray::StatusNotifierTray(QDBusConnection bus, QObject* parent)
    : PanelTray(parent)
    , bus_(std::move(bus))
    , watcher_(new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this))
{
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { take(!newOwner.isEmpty()); });
    // Asked after the watch is set up, so an owner that comes in between is not missed.
    if (QDBusConnectionInterface* daemon = bus_.isConnected() ? bus_.interface() : nullptr) {
        take(daemon->isServiceRegistered(QString::fromLatin1(watcherService)).value());
    }
}

StatusNotifierTray::~StatusNotifierTray() = default;

void StatusNotifierTray::take(bool present)
{
    if (present == present_) return;
    present_ = present;
    emit presentChanged(present);
}
