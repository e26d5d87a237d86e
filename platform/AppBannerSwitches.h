#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// The switches a desktop keeps per app for showing that app's notifications as banners of its
// own (GNOME's org.gnome.desktop.notifications.application, key show-banners). Apps are named
// as the desktop lists them: GNOME lower-cases the desktop id and turns its dots into dashes
// ("net-whatsapp-whatsapp"). All on the GUI thread.
class AppBannerSwitches : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppBannerSwitches() override = default;

    // The apps the desktop keeps a switch for: those that have sent it a notification.
    virtual QStringList apps() const = 0;
    // The app's own choice; nullopt where it has made none and follows the default.
    virtual std::optional<bool> showsBanners(const QString& app) const = 0;
    // Sets the app's switch, or returns it to the default with nullopt.
    virtual void setShowsBanners(const QString& app, std::optional<bool> shows) = 0;

    // GNOME's switches, through GSettings; nothing where their schemas are not installed or the
    // session is not GNOME's.
    static std::unique_ptr<AppBannerSwitches> create(QObject* parent = nullptr);

signals:
    // The list of apps changed: the desktop has met a new one.
    void appsChanged();
};
