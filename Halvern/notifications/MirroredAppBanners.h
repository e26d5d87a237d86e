#pragma once

#include <QObject>

class AppBannerSwitches;
class AppSettings;

// Keeps the desktop's own banners off for the mirrored messaging apps while the user asks for it
// (AppSettings::hideDesktopBanners), so that their messages show in the island and not under a
// banner of the desktop's at the same spot. Only the apps the desktop lists that
// NotificationSource counts as mirrored are touched, each once, also those the desktop meets
// later. What each app's switch held is remembered in the settings before it is changed, and put
// back when the user turns the setting off, also after a restart in between.
class MirroredAppBanners final : public QObject {
public:
    // Without `switches` (a desktop that keeps none) nothing is done.
    MirroredAppBanners(AppSettings& settings, AppBannerSwitches* switches, QObject* parent = nullptr);

    bool isAvailable() const { return switches_; }
    // Whether an app, named as the desktop lists it ("net-whatsapp-whatsapp"), is mirrored.
    static bool isMirroredApp(const QString& app);

private:
    void apply();

    AppSettings& settings_;
    AppBannerSwitches* switches_;
};
