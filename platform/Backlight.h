#pragma once

#include <QByteArrayView>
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

// How the kernel's backlight files read. Their contents come from drivers and are not trusted:
// only a plain decimal integer in range counts.
namespace BacklightFiles {
// The value of a `brightness` or `max_brightness` file: digits, an optional trailing newline.
std::optional<qint64> readLevel(QByteArrayView contents);
// brightness ÷ max_brightness within 0…1; none when either is unreadable or the maximum is 0.
std::optional<double> fraction(QByteArrayView brightness, QByteArrayView maxBrightness);
// How much a backlight of this `type` is preferred: lower is better (firmware, platform,
// raw); none for a type that is not a backlight the island should follow.
std::optional<int> preference(QByteArrayView type);
}  // namespace BacklightFiles
