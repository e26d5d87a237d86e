#include "platform/DoNotDisturbSource.h"

#include "platform/GnomeBannersSource.h"
#include "platform/NotificationsInhibitedSource.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDoNotDisturb, "com.ardwent.halvern.donotdisturb")

namespace {

// $XDG_CURRENT_DESKTOP is a colon-separated list, such as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
bool isGnomeDesktop(const QByteArray& currentDesktop)
{
    const QList<QByteArray> names = currentDesktop.split(':');
    return std::any_of(names.begin(), names.end(), [](const QByteArray& name) { return name == "GNOME"; });
}

}  // namespace

std::unique_ptr<DoNotDisturbSource> DoNotDisturbSource::create(const QDBusConnection& sessionBus,
                                                               QByteArray currentDesktop)
{
    if (NotificationsInhibitedSource::read(sessionBus)) return std::make_unique<NotificationsInhibitedSource>(sessionBus);
    if (currentDesktop.isEmpty()) currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    if (isGnomeDesktop(currentDesktop)) {
        if (std::unique_ptr<GnomeBannersSource> banners = GnomeBannersSource::create()) return banners;
        qCInfo(lcDoNotDisturb) << "the GNOME notification settings are not installed: Do Not Disturb is not followed";
        return std::make_unique<UnavailableDoNotDisturbSource>();
    }
    qCInfo(lcDoNotDisturb) << "neither the notification server nor this desktop tells Do Not Disturb: it is not followed";
    return std::make_unique<UnavailableDoNotDisturbSource>();
}
