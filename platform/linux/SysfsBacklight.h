#pragma once

#include "platform/Backlight.h"

#include <QDBusConnection>

class QSocketNotifier;
struct udev;
struct udev_monitor;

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
