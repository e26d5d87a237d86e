#include "sensing/HIDDeviceMonitor.h"

#include "platform/InputDeviceWatch.h"

#include <algorithm>
#include <array>

namespace {

QString valueOf(const std::map<QString, QString>& values, const QString& key)
{
    const auto it = values.find(key);
    return it == values.end() ? QString() : it->second;
}

// The kernel's bus type of the device: its "id/bustype" attribute, else the first field of its
// PRODUCT property ("3/46d/c52b/111"); both hexadecimal.
std::optional<unsigned> busType(const InputDeviceRecord& device)
{
    QString text = valueOf(device.attributes, QStringLiteral("id/bustype")).trimmed();
    if (text.isEmpty()) text = valueOf(device.properties, QStringLiteral("PRODUCT")).section(u'/', 0, 0).trimmed();
    bool ok = false;
    const unsigned bus = text.toUInt(&ok, 16);
    return ok ? std::optional<unsigned>(bus) : std::nullopt;
}

// Buses inside the machine: the keyboard controller (i8042), the host's own buttons and keys,
// I²C and SPI keyboards and touch pads, and touch pads on the SMBus (RMI).
constexpr std::array<unsigned, 5> kInternalBuses = {0x11, 0x19, 0x18, 0x1C, 0x1D};
// Devices a program makes (uinput) that say so.
constexpr unsigned kVirtualBus = 0x06;

// The device's name: the "name" attribute, else the NAME property, which udev gives in quotes.
// A Bluetooth or uhid device names itself, so control characters in it are dropped.
QString nameOf(const InputDeviceRecord& device)
{
    QString name;
    const auto attribute = device.attributes.find(QStringLiteral("name"));
    if (attribute != device.attributes.end()) {
        name = attribute->second.trimmed();
    } else {
        name = valueOf(device.properties, QStringLiteral("NAME")).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
    }
    name.removeIf([](QChar c) { return !c.isPrint() && !c.isSpace(); });
    return name.trimmed();
}

bool flagged(const InputDeviceRecord& device, const char* property)
{
    return valueOf(device.properties, QString::fromLatin1(property)) == QLatin1String("1");
}

// The symbol for what the device is; none when it is none of the kinds announced. A keyboard
// with a touch pad in one device is drawn as the keyboard.
std::optional<QString> symbolOf(const InputDeviceRecord& device)
{
    if (flagged(device, "ID_INPUT_JOYSTICK")) return QStringLiteral("gamecontroller.fill");
    // ID_INPUT_KEY alone is any device with a key, such as the power button.
    if (flagged(device, "ID_INPUT_KEYBOARD")) return QStringLiteral("keyboard.fill");
    if (flagged(device, "ID_INPUT_MOUSE") || flagged(device, "ID_INPUT_TOUCHPAD") ||
        flagged(device, "ID_INPUT_POINTINGSTICK"))
        return QStringLiteral("computermouse.fill");
    return std::nullopt;
}

// The device an input node belongs to: the folder above its "input" folder
// (".../0005:054C:09CC.0005/input/input31" → ".../0005:054C:09CC.0005").
QString parentOf(const QString& syspath)
{
    return syspath.section(u'/', -2, -2) == QLatin1String("input") ? syspath.section(u'/', 0, -3) : syspath;
}

}  // namespace

HIDDeviceMonitor::HIDDeviceMonitor(Scheduler& scheduler, InputDeviceWatch& devices, EventHandler onEvent,
                                   QObject* parent)
    : QObject(parent)
    , onEvent(std::move(onEvent))
    , scheduler_(scheduler)
    , devices_(devices)
{
    connect(&devices_, &InputDeviceWatch::attached, this, &HIDDeviceMonitor::deviceAttached);
    connect(&devices_, &InputDeviceWatch::removed, this, &HIDDeviceMonitor::deviceRemoved);
}

HIDDeviceMonitor::~HIDDeviceMonitor() { stop(); }

void HIDDeviceMonitor::start()
{
    if (running_) return;
    running_ = true;
    baselined_ = false;
    baseline_ = scheduler_.after(kBaselineSeconds, [this] { baselined_ = true; });
    // The devices present now arrive inside this call, before the baseline ends.
    devices_.start();
}

void HIDDeviceMonitor::stop()
{
    if (!running_) return;
    running_ = false;
    devices_.stop();
    baseline_.cancel();
    known_.clear();
    baselined_ = false;
    lastAnnounced_.reset();
}

void HIDDeviceMonitor::deviceAttached(const InputDeviceRecord& device)
{
    if (!running_ || known_.contains(device.syspath)) return;
    Known node{.description = describe(device), .speaksForDevice = false};
    if (node.description) {
        const QString parent = parentOf(device.syspath);
        node.speaksForDevice = std::ranges::none_of(
            known_, [&](const auto& entry) { return entry.second.speaksForDevice && parentOf(entry.first) == parent; });
    }
    known_.emplace(device.syspath, node);
    if (baselined_ && node.speaksForDevice) announce(*node.description, true);
}

void HIDDeviceMonitor::deviceRemoved(const QString& syspath)
{
    if (!running_) return;
    const auto it = known_.find(syspath);
    if (it == known_.end()) return;
    // Described while attached: a removed device's attributes can no longer be read.
    const Known node = it->second;
    known_.erase(it);
    if (baselined_ && node.speaksForDevice) announce(*node.description, false);
}

void HIDDeviceMonitor::announce(const HIDDeviceDescription& device, bool connected)
{
    const double now = scheduler_.now();
    if (lastAnnounced_ && lastAnnounced_->name == device.name && lastAnnounced_->connected == connected &&
        now - lastAnnounced_->at < kRepeatWithinSeconds)
        return;
    lastAnnounced_ = Announcement{device.name, connected, now};
    if (onEvent) onEvent(DeviceConnectionSnapshot{device.name, connected, device.symbol});
}

std::optional<HIDDeviceDescription> HIDDeviceMonitor::describe(const InputDeviceRecord& device)
{
    if (const std::optional<unsigned> bus = busType(device)) {
        if (*bus == kVirtualBus || std::ranges::find(kInternalBuses, *bus) != kInternalBuses.end()) return std::nullopt;
    }
    const std::optional<QString> symbol = symbolOf(device);
    if (!symbol) return std::nullopt;
    QString name = nameOf(device);
    if (name.isEmpty()) return std::nullopt;
    const QString lowered = name.toLower();
    if (lowered.contains(QLatin1String("internal")) || lowered.contains(QLatin1String("virtual"))) return std::nullopt;
    // One left-to-right pass: three spaces in a row become two.
    name.replace(QLatin1String("  "), QLatin1String(" "));
    return HIDDeviceDescription{name, *symbol};
}
