#include "platform/linux/DesktopDoNotDisturb.h"

#include "platform/DesktopNames.h"
#include "platform/linux/GnomeBannersSource.h"
#include "platform/linux/NotificationsInhibitedSource.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcDoNotDisturb, "com.ardwent.halvern.donotdisturb")

std::unique_ptr<DoNotDisturbSource> DoNotDisturbSource::create()
{
    return std::make_unique<DeferredDoNotDisturbSource>(
        [] { return desktopDoNotDisturb(QDBusConnection::sessionBus(), qgetenv("XDG_CURRENT_DESKTOP")); });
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

DeferredDoNotDisturbSource::DeferredDoNotDisturbSource(Choose choose, QObject* parent)
    : DoNotDisturbSource(parent)
    , choose_(std::move(choose))
{
}

DeferredDoNotDisturbSource::~DeferredDoNotDisturbSource() = default;

bool DeferredDoNotDisturbSource::watch()
{
    if (!chosen_) {
        chosen_ = std::exchange(choose_, nullptr)();
        if (!chosen_) chosen_ = std::make_unique<UnavailableDoNotDisturbSource>();
        connect(chosen_.get(), &OnOffSource::changed, this, &OnOffSource::changed);
    }
    return chosen_->watch();
}

void DeferredDoNotDisturbSource::unwatch()
{
    if (chosen_) chosen_->unwatch();
}
