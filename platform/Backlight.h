#pragma once

#include <QByteArrayView>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct udev;
struct udev_monitor;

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

// The sysfs backlight under `root` (normally /sys/class/backlight): of the devices there, the
// firmware one, else the platform one, else a raw one. It is re-read when udev reports a change
// of that device, never polled, and set through logind's SetBrightness on this session's object,
// which needs no special rights.
class SysfsBacklight final : public Backlight {
    Q_OBJECT
public:
    explicit SysfsBacklight(const QString& root, QObject* parent = nullptr);
    // With logind on `system` instead of the system bus (a private bus in tests).
    SysfsBacklight(const QString& root, const QDBusConnection& system, QObject* parent = nullptr);
    ~SysfsBacklight() override;

    std::optional<double> brightness() const override { return brightness_; }
    bool canSetBrightness() const override;
    void setBrightness(double brightness) override;

    // The chosen device's name (as logind knows it); empty without one.
    QString deviceName() const { return name_; }
    // Reads the device's files again and reports a changed value: what a udev change does.
    void reread();

private:
    void choose();
    void watchUdev();
    void udevReady();
    QDBusConnection systemBus() const;

    QString root_;
    std::optional<QDBusConnection> system_;
    QString name_;
    qint64 maxBrightness_ = 0;
    std::optional<double> brightness_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

// A backlight the test plays.
class FakeBacklight final : public Backlight {
public:
    using Backlight::Backlight;

    std::optional<double> brightness() const override { return brightness_; }
    bool canSetBrightness() const override { return settable; }
    void setBrightness(double brightness) override { requested.push_back(brightness); }

    void report(std::optional<double> brightness)
    {
        brightness_ = brightness;
        emit brightnessChanged(brightness);
    }

    bool settable = true;
    std::vector<double> requested;

private:
    std::optional<double> brightness_;
};
