#pragma once

#include "platform/AppBannerSwitches.h"

typedef struct _GSettings GSettings;
typedef struct _GSettingsSchema GSettingsSchema;

// GNOME's per-app banner switches: the list in org.gnome.desktop.notifications'
// application-children, each app's switch at /org/gnome/desktop/notifications/application/APP/
// (schema org.gnome.desktop.notifications.application). The list's change signal comes through
// GLib's default main loop, which Qt's event dispatcher runs on Linux.
class GnomeAppBannerSwitches final : public AppBannerSwitches {
public:
    // Nothing when either schema or its key is not installed: GSettings ends the process on a
    // missing schema, so they are looked up first.
    static std::unique_ptr<GnomeAppBannerSwitches> create(QObject* parent = nullptr);
    ~GnomeAppBannerSwitches() override;

    QStringList apps() const override;
    std::optional<bool> showsBanners(const QString& app) const override;
    void setShowsBanners(const QString& app, std::optional<bool> shows) override;

private:
    GnomeAppBannerSwitches(GSettings* list, GSettingsSchema* appSchema, QObject* parent);
    static void listChanged(GSettings* settings, const char* key, void* self);
    // The app's settings, or null for a name that makes no valid path.
    GSettings* appSettings(const QString& app) const;

    GSettings* list_;
    GSettingsSchema* appSchema_;
    unsigned long changedHandler_ = 0;
};
