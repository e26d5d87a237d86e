#include "platform/linux/DesktopAccent.h"

#include "platform/linux/PortalSettings.h"

#include <QDBusArgument>

#include <cmath>

namespace DesktopAccent {
namespace {

bool isUnitComponent(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }

}  // namespace

std::optional<QColor> fromComponents(double red, double green, double blue)
{
    if (!isUnitComponent(red) || !isUnitComponent(green) || !isUnitComponent(blue)) return std::nullopt;
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

std::optional<QColor> fromPortalValue(const QVariant& value)
{
    const QVariant inner = PortalSettings::unwrapped(value);
    if (inner.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = inner.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
    double red = -1, green = -1, blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    return fromComponents(red, green, blue);
}

void read(const QDBusConnection& bus, QObject* context, std::function<void(std::optional<QColor>)> done)
{
    PortalSettings::read(bus, QString::fromLatin1(group), QString::fromLatin1(key), context,
                         [done = std::move(done)](const std::optional<QVariant>& value) {
                             done(value ? fromPortalValue(*value) : std::nullopt);
                         });
}

}  // namespace DesktopAccent
