#pragma once

#include "platform/NotificationMonitor.h"

#include <memory>

// The notifications posted on a message bus, heard through a connection of its own that the
// bus has made a monitor of the Notify calls (org.freedesktop.DBus.Monitoring.BecomeMonitor):
// it sees each call to the server whatever name it was sent to, the server's well-known name or
// its unique one. The connection is libdbus's, the library Qt's own bus connections already
// load. It is opened and then read on a thread of its own, which sleeps until the bus writes,
// so start() does not block. A filter takes every message the connection receives, so nothing
// is ever answered, and wakes this object (by a queued call) only for a Notify that decodes,
// and for the server's answer to one (the id it gave the notification). A Notify the server
// itself sends passes a post on (GNOME Shell's does), and is not reported.
class BusNotificationMonitor final : public NotificationMonitor {
    Q_OBJECT
public:
    // `busAddress` empty: the session bus, as the environment names it when listening starts.
    explicit BusNotificationMonitor(QString busAddress = {}, QObject* parent = nullptr);
    ~BusNotificationMonitor() override;

    void start() override;
    void stop() override;
    State state() const override;

    // What the connection's thread and its filter share with the monitor.
    struct Link;

private:
    void opened(const std::shared_ptr<Link>& link, bool ok);
    void deliver(const std::shared_ptr<Link>& link, const PostedNotification& notification);
    void deliverAnswer(const std::shared_ptr<Link>& link, const QString& call, quint32 id);

    QString busAddress_;
    std::shared_ptr<Link> link_;  // the current connection's, shared with its threads
    State state_ = State::stopped;
};
