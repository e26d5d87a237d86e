#include "sensing/BluetoothBatteryReader.h"

#include "foundation/Scheduler.h"

void UnavailableBluetoothBatteryReader::fetch(const QString&, Completion done)
{
    scheduler_.later([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}
