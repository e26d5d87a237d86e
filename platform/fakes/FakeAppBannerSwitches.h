#pragma once

#include "platform/AppBannerSwitches.h"

#include <QMap>

// A desktop's switches the test plays: an app in `switches` without a value follows the default.
class FakeAppBannerSwitches final : public AppBannerSwitches {
public:
    using AppBannerSwitches::AppBannerSwitches;

    QStringList apps() const override { return switches.keys(); }
    std::optional<bool> showsBanners(const QString& app) const override { return switches.value(app); }
    void setShowsBanners(const QString& app, std::optional<bool> shows) override
    {
        ++writes;
        switches[app] = shows;
    }

    // The desktop meets an app.
    void meet(const QString& app, std::optional<bool> shows = std::nullopt)
    {
        switches[app] = shows;
        emit appsChanged();
    }

    QMap<QString, std::optional<bool>> switches;
    int writes = 0;
};
