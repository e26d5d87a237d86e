#pragma once

#include "platform/PowerSource.h"

#include <QDBusConnection>
#include <QVariantMap>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// UPower's DisplayDevice (the batteries combined) and its OnBattery, followed through their
// PropertiesChanged signals, taken only from the owner of org.freedesktop.UPower. Without the
// daemon the state is that of no battery, until it comes back.
class UPowerSource final : public PowerSource {
    Q_OBJECT
public:
    explicit UPowerSource(QObject* parent = nullptr);
    // On `system` instead of the system bus (a private bus in tests).
    explicit UPowerSource(const QDBusConnection& system, QObject* parent = nullptr);
    ~UPowerSource() override;

    State state() const override { return state_; }

private slots:
    void displayPropertiesChanged(const QDBusMessage& message);
    void daemonPropertiesChanged(const QDBusMessage& message);

private:
    void follow();
    void fetch(const QString& path, const char* interface);
    void fetched(QDBusPendingCallWatcher* call, const QString& path);
    void propertiesChanged(const QDBusMessage& message, const char* interface, QVariantMap& into, const QString& path);
    void update();

    QDBusConnection bus_;
    QDBusServiceWatcher* ownerWatcher_ = nullptr;
    QVariantMap display_;
    QVariantMap daemon_;
    State state_;
};
