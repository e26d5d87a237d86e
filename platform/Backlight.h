#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The built-in display's backlight: its brightness, followed as it changes, and set on
// request through the session (no special rights needed).
class Backlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Backlight() override = default;

    // 0…1; none without a backlight (a desktop monitor, a virtual machine).
    virtual std::optional<double> brightness() const = 0;
    // Whether setBrightness can reach the backlight.
    virtual bool canSetBrightness() const = 0;
    // Asks for `brightness` (0…1); the new value arrives through `brightnessChanged`.
    virtual void setBrightness(double brightness) = 0;

    // The sysfs backlight, followed through udev, set through logind's session object.
    static std::unique_ptr<Backlight> create();

signals:
    void brightnessChanged(std::optional<double> brightness);
};

// No backlight to follow or set.
class UnavailableBacklight final : public Backlight {
public:
    using Backlight::Backlight;
    std::optional<double> brightness() const override { return std::nullopt; }
    bool canSetBrightness() const override { return false; }
    void setBrightness(double) override {}
};
