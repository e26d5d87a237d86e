#pragma once

#include "notifications/IslandNotification.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// The island's inbox of mirrored messages, newest first, at most `capacity` entries.
class NotificationInboxService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<IslandNotification> notifications READ notifications NOTIFY notificationsChanged)

public:
    static constexpr int capacity = 20;

    using QObject::QObject;

    const QList<IslandNotification>& notifications() const { return notifications_; }
    // Replaces the list (the notification list's clear button assigns an empty one).
    void setNotifications(QList<IslandNotification> notifications);

    // The newest entry; none when the inbox is empty.
    std::optional<IslandNotification> latest() const;

    // Puts `notification` in front, drops the oldest entries beyond the capacity, then tells of
    // it with `incoming`.
    void insert(const IslandNotification& notification);
    // Removes every entry older than `seconds` (strictly) at continuous time `now`; tells
    // whether anything was removed.
    bool pruneExpired(double seconds, double now);
    void remove(const QUuid& id);

signals:
    void notificationsChanged(const QList<IslandNotification>& notifications);
    // Each new entry, after it has been inserted.
    void incoming(const IslandNotification& notification);

private:
    QList<IslandNotification> notifications_;
};
