#pragma once

#include "platform/InputDeviceWatch.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

// udev: its netlink monitor on the "input" subsystem, and an enumeration for what is present.
class UdevInputDeviceWatch final : public InputDeviceWatch {
    Q_OBJECT
public:
    explicit UdevInputDeviceWatch(QObject* parent = nullptr);
    ~UdevInputDeviceWatch() override;

    bool start() override;
    void stop() override;

    // Whether a device of the input subsystem named `sysname` is a device itself ("input12")
    // rather than one of its nodes ("event3", "mouse0", "js0").
    static bool isDeviceNode(const QString& sysname);

    // The input devices present now, read without watching; entries that cannot be read, or
    // vanish meanwhile, are left out.
    static std::vector<InputDeviceRecord> present();

private:
    void receive();

    struct udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    bool failureLogged_ = false;
};
