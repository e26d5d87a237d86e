#include "platform/linux/DesktopDoNotDisturb.h"

#include "platform/DesktopNames.h"
#include "platform/linux/GnomeBannersSource.h"
#include "platform/linux/NotificationsInhibitedSource.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDoNotDisturb, "com.ardwent.halvern.donotdisturb")

std::unique_ptr<DoNotDisturbSource> DoNotDisturbSource::create()
{
    return desktopDoNotDisturb(QDBusConnection::sessionBus(), qgetenv("XDG_CURRENT_DESKTOP"));
}

std::unique_ptr<DoNotDisturbSource> desktopDoNotDisturb(const QDBusConnection& sessionBus,
                                                        const QByteArray& currentDesktop)
{
    if (NotificationsInhibitedSource::read(sessionBus))
        return std::make_unique<NotificationsInhibitedSource>(sessionBus);
    if (currentDesktopNames(currentDesktop, "GNOME")) {
        if (std::unique_ptr<GnomeBannersSource> banners = GnomeBannersSource::create()) return banners;
        qCInfo(lcDoNotDisturb) << "the GNOME notification settings are not installed: Do Not Disturb is not followed";
        return std::make_unique<UnavailableDoNotDisturbSource>();
    }
    qCInfo(lcDoNotDisturb)
        << "neither the notification server nor this desktop tells Do Not Disturb: it is not followed";
    return std::make_unique<UnavailableDoNotDisturbSource>();
}
