#include "platform/linux/DesktopMotion.h"

#include "platform/linux/PortalSettings.h"

namespace DesktopMotion {

std::optional<bool> reducesMotion(const QVariant& value)
{
    const QVariant inner = PortalSettings::unwrapped(value);
    if (inner.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    return !inner.toBool();
}

void read(const QDBusConnection& bus, QObject* context, std::function<void(bool reduce)> done)
{
    PortalSettings::read(bus, QString::fromLatin1(group), QString::fromLatin1(key), context,
                         [done = std::move(done)](const std::optional<QVariant>& value) {
                             done(value && reducesMotion(*value).value_or(false));
                         });
}

}  // namespace DesktopMotion
