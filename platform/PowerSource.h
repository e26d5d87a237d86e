#pragma once

#include <QObject>

#include <memory>
#include <optional>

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

// No battery, ever.
class UnavailablePowerSource final : public PowerSource {
public:
    using PowerSource::PowerSource;
    State state() const override { return {}; }
};
