#include "sensing/BluetoothConnectionMonitor.h"

#include "platform/BluetoothDevices.h"

#include <array>

BluetoothConnectionMonitor::BluetoothConnectionMonitor(BluetoothDevices* devices, EventHandler onEvent, QObject* parent)
    : QObject(parent)
    , onEvent(std::move(onEvent))
    , devices_(devices)
{
}

BluetoothConnectionMonitor::~BluetoothConnectionMonitor() { stop(); }

void BluetoothConnectionMonitor::start()
{
    if (running_) return;
    running_ = true;
    if (!devices_) return;
    changes_ = connect(devices_, &BluetoothDevices::connectionChanged, this, [this](const BluetoothDevice& device) {
        if (const std::optional<DeviceConnectionSnapshot> change = snapshot(device); change && onEvent)
            onEvent(*change);
    });
    devices_->watch();
}

void BluetoothConnectionMonitor::stop()
{
    if (!running_) return;
    running_ = false;
    if (!devices_) return;
    disconnect(changes_);
    devices_->unwatch();
}

QString BluetoothConnectionMonitor::displayName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Bluetooth device") : trimmed;
}

std::optional<QString> BluetoothConnectionMonitor::symbol(const QString& displayName)
{
    // The first name part found decides; the more particular ones come first.
    static constexpr std::array<std::pair<const char*, const char*>, 17> kSymbols{{
        {"airpods max", "airpods.max"},
        {"airpod max", "airpods.max"},
        {"airpods pro", "airpods.pro"},
        {"airpod pro", "airpods.pro"},
        {"airpod", "airpods"},
        {"fit pro", "beats.fitpro"},
        {"studio buds", "beats.studiobuds"},
        {"powerbeats pro", "beats.powerbeatspro"},
        {"solo buds", "beats.solobuds"},
        {"beats", "beats.headphones"},
        {"earbud", "earbuds"},
        {"buds", "earbuds"},
        {"headphone", "headphones"},
        {"headset", "headphones"},
        {"mouse", "computermouse.fill"},
        {"keyboard", "keyboard.fill"},
        {"controller", "gamecontroller.fill"},
    }};
    const QString name = displayName.toLower();
    for (const auto& [part, symbol] : kSymbols) {
        if (name.contains(QLatin1String(part))) return QString::fromLatin1(symbol);
    }
    return std::nullopt;
}

std::optional<DeviceConnectionSnapshot> BluetoothConnectionMonitor::snapshot(const BluetoothDevice& device)
{
    const QString name = displayName(device.name);
    const std::optional<QString> drawn = symbol(name);
    if (!drawn) return std::nullopt;
    return DeviceConnectionSnapshot{name, device.isConnected, *drawn};
}
