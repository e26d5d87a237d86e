#pragma once

#include "platform/DoNotDisturbSource.h"

#include <memory>

typedef struct _GSettings GSettings;

// Do Not Disturb on GNOME: the notification banners switched off in the desktop's settings
// (org.gnome.desktop.notifications, show-banners false), followed through the settings' change
// signal. GLib's default main loop delivers it, which Qt's event dispatcher runs on Linux.
class GnomeBannersSource final : public DoNotDisturbSource {
public:
    // Nothing when the schema or its boolean key is not installed: GSettings ends the process
    // on a missing schema, so it is looked up first. Made on the GUI thread, whose main loop
    // then carries the change signals.
    static std::unique_ptr<GnomeBannersSource> create(QObject* parent = nullptr);
    ~GnomeBannersSource() override;

    bool isAvailable() const override { return true; }
    bool watch() override;
    void unwatch() override;
    bool isOn() const override { return on_; }

private:
    GnomeBannersSource(GSettings* settings, QObject* parent);
    static void bannersChanged(GSettings* settings, const char* key, void* self);
    bool readOn() const;

    GSettings* settings_;
    unsigned long changedHandler_ = 0;
    bool on_ = false;
};
