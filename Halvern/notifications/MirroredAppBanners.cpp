#include "notifications/MirroredAppBanners.h"

#include "notifications/NotificationSource.h"
#include "foundation/AppSettings.h"
#include "platform/AppBannerSwitches.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

QString remembered(const QString& app, std::optional<bool> shows)
{
    return app + u'=' +
           (!shows   ? QStringLiteral("default")
            : *shows ? QStringLiteral("true")
                     : QStringLiteral("false"));
}

}  // namespace

MirroredAppBanners::MirroredAppBanners(AppSettings& settings, AppBannerSwitches* switches, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , switches_(switches)
{
    if (!switches_) return;
    connect(&settings_, &AppSettings::hideDesktopBannersChanged, this, &MirroredAppBanners::apply);
    connect(switches_, &AppBannerSwitches::appsChanged, this, &MirroredAppBanners::apply);
    apply();
}

bool MirroredAppBanners::isMirroredApp(const QString& app)
{
    // The desktop's name of an app is its desktop id with dashes for dots.
    return NotificationSource::from(QString(app).replace(u'-', u'.'), app).isMirrored();
}

void MirroredAppBanners::apply()
{
    QStringList before = settings_.desktopBannersBefore();
    if (!settings_.hideDesktopBanners()) {
        for (const QString& entry : std::as_const(before)) {
            const qsizetype equals = entry.lastIndexOf(u'=');
            if (equals <= 0) continue;
            const QStringView value = QStringView(entry).mid(equals + 1);
            switches_->setShowsBanners(entry.left(equals),
                                       value == u"default" ? std::nullopt : std::optional<bool>(value == u"true"));
        }
        if (!before.isEmpty()) settings_.setDesktopBannersBefore({});
        return;
    }
    for (const QString& app : switches_->apps()) {
        if (!isMirroredApp(app)) continue;
        const QString prefix = app + u'=';
        if (std::any_of(before.cbegin(), before.cend(), [&](const QString& entry) { return entry.startsWith(prefix); }))
            continue;
        // Remembered first: nothing the user chose is lost should the app end in between.
        before << remembered(app, switches_->showsBanners(app));
        settings_.setDesktopBannersBefore(before);
        switches_->setShowsBanners(app, false);
    }
}
