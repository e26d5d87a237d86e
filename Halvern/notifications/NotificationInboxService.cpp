#include "notifications/NotificationInboxService.h"
#include "foundation/Publish.h"

void NotificationInboxService::setNotifications(QList<IslandNotification> notifications)
{
    publish(this, notifications_, std::move(notifications), &NotificationInboxService::notificationsChanged);
}

std::optional<IslandNotification> NotificationInboxService::latest() const
{
    if (notifications_.isEmpty()) return std::nullopt;
    return notifications_.first();
}

void NotificationInboxService::insert(const IslandNotification& notification)
{
    QList<IslandNotification> updated = notifications_;
    updated.prepend(notification);
    if (updated.size() > capacity) updated.resize(capacity);
    setNotifications(std::move(updated));
    emit incoming(notification);
}

bool NotificationInboxService::pruneExpired(double seconds, double now)
{
    QList<IslandNotification> kept = notifications_;
    const qsizetype removed =
        kept.removeIf([&](const IslandNotification& entry) { return now - entry.receivedAtContinuous > seconds; });
    if (removed == 0) return false;
    setNotifications(std::move(kept));
    return true;
}

void NotificationInboxService::remove(const QUuid& id)
{
    QList<IslandNotification> kept = notifications_;
    if (kept.removeIf([&](const IslandNotification& entry) { return entry.id == id; }) > 0) {
        setNotifications(std::move(kept));
    }
}
