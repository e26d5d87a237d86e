#include "sensing/BluetoothBatteryReader.h"

#include "foundation/Scheduler.h"
#include "platform/BluetoothDevices.h"

bool BluetoothBatteryReader::namesMatch(const QString& wanted, const QString& listed)
{
    constexpr qsizetype kShortestPartialName = 6;
    if (wanted.compare(listed, Qt::CaseInsensitive) == 0) return true;
    return wanted.size() >= kShortestPartialName && listed.contains(wanted, Qt::CaseInsensitive);
}

void UnavailableBluetoothBatteryReader::fetch(const QString&, Completion done)
{
    scheduler_.later([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}

void BlueZBatteryReader::fetch(const QString& deviceName, Completion done)
{
    Scheduler& scheduler = scheduler_;
    devices_.readDevices([&scheduler, deviceName, done = std::move(done)](const QList<BluetoothDevice>& devices) {
        std::optional<DeviceBatteryDetails> details;
        for (const BluetoothDevice& device : devices) {
            if (!device.isConnected || !namesMatch(deviceName, device.name.trimmed())) continue;
            if (device.batteryPercent || device.productID) {
                details.emplace();
                details->single = device.batteryPercent;
                details->productID = device.productID;
            }
            break;
        }
        scheduler.later([done, details] {
            if (done) done(details);
        });
    });
}
