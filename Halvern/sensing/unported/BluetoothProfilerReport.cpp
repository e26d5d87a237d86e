#include "sensing/unported/BluetoothProfilerReport.h"

#include "sensing/BluetoothBatteryReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <limits>

namespace BluetoothProfilerReport {

namespace {

// `text` as a whole number in `base` with an optional sign, and nothing else; none when it
// does not fit an int.
std::optional<int> wholeNumber(QStringView text, int base)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return std::nullopt;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const int digit = u >= '0' && u <= '9'   ? u - '0'
                          : u >= 'a' && u <= 'z' ? u - 'a' + 10
                          : u >= 'A' && u <= 'Z' ? u - 'A' + 10
                                                 : base;
        if (digit >= base) return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

QStringView trimmed(QStringView text, QStringView strip)
{
    while (!text.isEmpty() && strip.contains(text.front())) text = text.mid(1);
    while (!text.isEmpty() && strip.contains(text.back())) text.chop(1);
    return text;
}

// A JSON array whose every element is an object; none for anything else.
std::optional<QJsonArray> objects(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject()) return std::nullopt;
    }
    return array;
}

std::optional<DeviceBatteryDetails> detailsOf(const QJsonObject& properties)
{
    DeviceBatteryDetails details;
    details.left = percent(properties.value(QLatin1String("device_batteryLevelLeft")));
    details.caseLevel = percent(properties.value(QLatin1String("device_batteryLevelCase")));
    details.right = percent(properties.value(QLatin1String("device_batteryLevelRight")));
    // A present main level decides, readable or not.
    const QLatin1String single = properties.contains(QLatin1String("device_batteryLevel"))
                                     ? QLatin1String("device_batteryLevel")
                                     : QLatin1String("device_batteryLevelMain");
    details.single = percent(properties.value(single));
    details.productID = hexID(properties.value(QLatin1String("device_productID")));
    if (!details.left && !details.caseLevel && !details.right && !details.single) return std::nullopt;
    return details;
}

}  // namespace

std::optional<int> percent(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    const QStringView number = trimmed(text, u"% ");
    if (number.isEmpty()) return std::nullopt;
    return wholeNumber(number, 10);
}

std::optional<int> hexID(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    const QStringView number = trimmed(text, u" \t");
    if (number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return wholeNumber(number.mid(2), 16);
    if (number.isEmpty()) return std::nullopt;
    return wholeNumber(number, 10);
}

std::optional<DeviceBatteryDetails> batteryOf(const QByteArray& report, const QString& deviceName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(report, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const std::optional<QJsonArray> sections = objects(document.object().value(QLatin1String("SPBluetoothDataType")));
    if (!sections) return std::nullopt;
    for (const QJsonValue& section : *sections) {
        const std::optional<QJsonArray> connected =
            objects(section.toObject().value(QLatin1String("device_connected")));
        if (!connected) continue;
        for (const QJsonValue& entry : *connected) {
            const QJsonObject devices = entry.toObject();
            for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
                if (!BluetoothBatteryReader::namesMatch(deviceName, it.key()) || !it->isObject()) continue;
                // The first device of that name decides, even when it tells no charge.
                return detailsOf(it->toObject());
            }
        }
    }
    return std::nullopt;
}

}  // namespace BluetoothProfilerReport
