#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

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

// No device is ever reported.
class UnavailableInputDeviceWatch final : public InputDeviceWatch {
public:
    using InputDeviceWatch::InputDeviceWatch;
    bool start() override { return false; }
    void stop() override {}
};
