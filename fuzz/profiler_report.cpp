// A system profiler's Bluetooth report, which the profiler may cut short and which carries
// names any nearby device chooses: the first line of the input is the wanted device name,
// the rest the report.
#include "FuzzInput.h"

#include "sensing/unported/BluetoothProfilerReport.h"

#include <QCoreApplication>
#include <QJsonValue>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QString wanted = QString::fromUtf8(input.left(lineEnd < 0 ? input.size() : lineEnd));
    const QByteArray report = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

    const std::optional<DeviceBatteryDetails> details = BluetoothProfilerReport::batteryOf(report, wanted);
    if (details) {
        LUMEVA_FUZZ_CHECK(details->left || details->caseLevel || details->right || details->single);
        LUMEVA_FUZZ_CHECK(details->ringFraction().has_value());
    }

    // Each line read as a report value, as percent and as identifier.
    for (const QString& line : fuzz::lines(data, size)) {
        const std::optional<int> percent = BluetoothProfilerReport::percent(QJsonValue(line));
        if (percent) LUMEVA_FUZZ_CHECK(!line.trimmed().isEmpty());
        const std::optional<int> id = BluetoothProfilerReport::hexID(QJsonValue(line));
        if (id && !line.contains(QLatin1String("0x"), Qt::CaseInsensitive))
            LUMEVA_FUZZ_CHECK(line.trimmed().toLongLong() == *id);
    }
    return 0;
}
