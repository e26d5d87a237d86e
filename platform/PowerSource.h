#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// The machine's battery and whether it runs on mains power, followed as they change.
class PowerSource : public QObject {
    Q_OBJECT
public:
    struct State {
        bool hasBattery = false;  // false: a desktop, or nothing that answers; the rest is then fixed
        double level = 1.0;       // charge, 0…1
        bool isCharging = false;
        bool isPluggedIn = false;
        std::optional<double> timeToEmpty;  // seconds; 0 while the estimate is being made
        friend bool operator==(const State&, const State&) = default;
    };

    using QObject::QObject;
    ~PowerSource() override = default;

    virtual State state() const = 0;

    // UPower on the system bus.
    static std::unique_ptr<PowerSource> create();

signals:
    void changed(const PowerSource::State& state);
};

// What UPower's properties say, read without trusting them: a property of the wrong type, or
// a display device that is no present battery, gives the fixed State of no battery.
namespace UPowerProperties {
// `display`: the org.freedesktop.UPower.Device properties of the DisplayDevice; `daemon`: the
// org.freedesktop.UPower properties of the daemon (OnBattery).
PowerSource::State read(const QVariantMap& display, const QVariantMap& daemon);
}  // namespace UPowerProperties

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
    void propertiesChanged(const QDBusMessage& message, const char* interface, QVariantMap& into,
                           const QString& path);
    void update();

    QDBusConnection bus_;
    QDBusServiceWatcher* ownerWatcher_ = nullptr;
    QVariantMap display_;
    QVariantMap daemon_;
    State state_;
};

// No battery, ever.
class UnavailablePowerSource final : public PowerSource {
public:
    using PowerSource::PowerSource;
    State state() const override { return {}; }
};

// A power source the test plays.
class FakePowerSource final : public PowerSource {
public:
    using PowerSource::PowerSource;
    State state() const override { return state_; }
    void report(const State& state)
    {
        state_ = state;
        emit changed(state_);
    }

private:
    State state_;
};
