#include "platform/BlueZObject.h"

#include "platform/TypedValue.h"

#include <algorithm>
#include <cctype>

namespace BlueZObject {

std::optional<BluetoothDevice> read(const QString& path, const BlueZInterfaces& interfaces)
{
    const auto device = interfaces.constFind(QLatin1String(kDevice));
    if (device == interfaces.constEnd()) return std::nullopt;
    const std::optional<QString> alias = dbus::typed<QString>(*device, "Alias");
    const std::optional<bool> connected = dbus::typed<bool>(*device, "Connected");
    if (!alias || !connected) return std::nullopt;

    BluetoothDevice result{path, *alias, *connected, std::nullopt, std::nullopt};
    if (const std::optional<QString> modalias = dbus::typed<QString>(*device, "Modalias"))
        result.productID = productID(*modalias);
    if (const auto battery = interfaces.constFind(QLatin1String(kBattery)); battery != interfaces.constEnd()) {
        if (const std::optional<uchar> percent = dbus::typed<uchar>(*battery, "Percentage"))
            result.batteryPercent = *percent;
    }
    return result;
}

std::optional<int> productID(QStringView modalias)
{
    // The source of the numbers, then four hexadecimal digits each for the vendor, the product
    // and the version, each after its letter.
    const qsizetype colon = modalias.indexOf(u':');
    const QStringView source = modalias.first(std::max<qsizetype>(colon, 0));
    if (source != u"bluetooth" && source != u"usb") return std::nullopt;
    const QStringView ids = modalias.mid(colon + 1);
    constexpr qsizetype kField = 5;  // a letter and four digits
    if (ids.size() != 3 * kField) return std::nullopt;
    std::optional<int> product;
    for (qsizetype field = 0; field < 3; ++field) {
        const QStringView part = ids.mid(field * kField, kField);
        if (part.front() != QChar(u"vpd"[field])) return std::nullopt;
        const auto isHexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0; };
        if (!std::all_of(part.begin() + 1, part.end(), isHexDigit)) return std::nullopt;
        if (field == 1) product = part.mid(1).toInt(nullptr, 16);
    }
    return product;
}

}  // namespace BlueZObject
