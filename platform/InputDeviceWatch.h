#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// One input device as the device manager describes it: the node's path in /sys, its properties
// (the kernel's and the device manager's, such as ID_INPUT_KEYBOARD or NAME) and the attributes
// read from its sysfs folder (such as "name" and "id/bustype").
struct InputDeviceRecord {
    QString syspath;
    std::map<QString, QString> properties;
    std::map<QString, QString> attributes;

    bool operator==(const InputDeviceRecord&) const = default;
};

// The input devices attached to this machine, as they come and go. Each device is one `inputN`
// node; its event and legacy mouse nodes are parts of it and not reported on their own.
class InputDeviceWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~InputDeviceWatch() override = default;

    // Begins watching and reports every device present now through `attached` before it
    // returns; false (nothing reported, ever) when the devices cannot be watched here.
    virtual bool start() = 0;
    virtual void stop() = 0;

    // The system's device manager.
    static std::unique_ptr<InputDeviceWatch> create();

signals:
    void attached(const InputDeviceRecord& device);
    // The device with this syspath went.
    void removed(const QString& syspath);
};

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

// No device is ever reported.
class UnavailableInputDeviceWatch final : public InputDeviceWatch {
public:
    using InputDeviceWatch::InputDeviceWatch;
    bool start() override { return false; }
    void stop() override {}
};

// Devices the test plugs and unplugs. Those in `present` are reported at start; what the test
// reports reaches the owner whether started or not, as a late report from a real backend would.
class FakeInputDeviceWatch final : public InputDeviceWatch {
public:
    using InputDeviceWatch::InputDeviceWatch;
    bool start() override
    {
        running = true;
        for (const InputDeviceRecord& device : present) emit attached(device);
        return true;
    }
    void stop() override { running = false; }

    void attach(const InputDeviceRecord& device) { emit attached(device); }
    void remove(const QString& syspath) { emit removed(syspath); }

    std::vector<InputDeviceRecord> present;
    bool running = false;
};
