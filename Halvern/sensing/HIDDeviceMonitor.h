#pragma once

#include "foundation/Scheduler.h"
#include "sensing/DeviceConnectionSnapshot.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class InputDeviceWatch;
struct InputDeviceRecord;

// What the island says of an input device: its name and the symbol drawn for it.
struct HIDDeviceDescription {
    QString name;
    QString symbol;

    bool operator==(const HIDDeviceDescription&) const = default;
};

// Reports external keyboards, mice, game pads and joysticks as they are attached and removed,
// over any transport, ignoring built-in and virtual devices and staying silent about those
// present at start.
class HIDDeviceMonitor final : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const DeviceConnectionSnapshot&)>;

    // Devices that come or go this soon after start are taken as present at start.
    static constexpr double kBaselineSeconds = 0.6;
    // The same announcement (name and connected or not) again within this time is dropped: two
    // identical mice plugged in together make one.
    static constexpr double kRepeatWithinSeconds = 3.0;

    HIDDeviceMonitor(Scheduler& scheduler, InputDeviceWatch& devices, EventHandler onEvent, QObject* parent = nullptr);
    ~HIDDeviceMonitor() override;

    // Where attachments and removals are reported; given at creation.
    const EventHandler onEvent;

    // Each start takes a new silent baseline; stop forgets every device.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // What to announce of `device`; none for built-in or virtual devices, devices without a
    // name, and input devices that are no keyboard, pointer, game pad or joystick.
    static std::optional<HIDDeviceDescription> describe(const InputDeviceRecord& device);

private:
    void deviceAttached(const InputDeviceRecord& device);
    void deviceRemoved(const QString& syspath);
    void announce(const HIDDeviceDescription& device, bool connected);

    struct Announcement {
        QString name;
        bool connected = false;
        double at = 0;
    };

    Scheduler& scheduler_;
    InputDeviceWatch& devices_;
    bool running_ = false;
    struct Known {
        std::optional<HIDDeviceDescription> description;  // read while it was attached
        // The node announced for its device: a game pad with a touch pad is one device of two
        // input nodes, and only the first that qualifies speaks for it.
        bool speaksForDevice = false;
    };

    // Every input node seen since start, by syspath.
    std::map<QString, Known> known_;
    bool baselined_ = false;
    TaskHandle baseline_;
    std::optional<Announcement> lastAnnounced_;
};
