#pragma once

#include "platform/DoNotDisturbSource.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

// Do Not Disturb as the notification server itself offers it: the boolean `Inhibited` property
// of org.freedesktop.Notifications, followed through its PropertiesChanged. Only the current
// owner of the server's name is heard; when the owner changes the property is read again. A
// value of another type is ignored and the state stays as last read.
class NotificationsInhibitedSource final : public DoNotDisturbSource {
    Q_OBJECT
public:
    explicit NotificationsInhibitedSource(QDBusConnection bus, QObject* parent = nullptr);
    ~NotificationsInhibitedSource() override;

    // The server's `Inhibited` on `bus` when it has an owner and the property is a boolean.
    // A server that is only activatable is not started.
    static std::optional<bool> read(const QDBusConnection& bus);

    bool isAvailable() const override { return true; }
    bool watch() override;
    void unwatch() override;
    bool isOn() const override { return on_; }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void rereadLater();
    void take(bool on);

    QDBusConnection bus_;
    std::unique_ptr<QDBusServiceWatcher> ownerWatcher_;
    bool watching_ = false;
    // Counts watches and owners, so an answer that comes after a newer question is dropped.
    quint64 generation_ = 0;
    bool on_ = false;
};
