#include "sensing/BluetoothBatteryReader.h"

#include "core/Scheduler.h"

void UnavailableBluetoothBatteryReader::fetch(const QString&, Completion done)
{
    scheduler_.later([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}
