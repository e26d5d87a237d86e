#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>

#include <functional>
#include <memory>

class AppModel;
class PanelTray;
class QSystemTrayIcon;

// The app's one permanent place in the desktop's panel: a capsule in the system tray whose
// menu holds the app's main commands (appMenuRows). The enabled states follow the settings,
// and the update item follows the updater, also while the menu is open. The icon follows the
// panel's tray: it is put up when a tray appears, also one started after the app, and taken
// down when the tray goes. While there is none the island's own context menu carries the
// commands (AppModel::hasPanelMenu).
class MenuBarExtra final : public QObject {
    Q_OBJECT
public:
    // Whether the panel's tray takes icons, asked each time a tray appears: Qt's own check.
    using TrayCheck = std::function<bool()>;
    static bool qtTrayAvailable();

    // Without `tray` (tests, a bare X server) the icon is never shown.
    MenuBarExtra(AppModel& model, std::unique_ptr<PanelTray> tray, TrayCheck takesIcons = &qtTrayAvailable,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    QMenu& menu() { return menu_; }
    // Whether the icon is in a system tray.
    bool isShown() const;

    // The capsule, drawn at the usual tray sizes.
    static QIcon capsuleIcon();

private:
    void followTray(bool present);

    AppModel& model_;
    QMenu menu_;
    std::unique_ptr<PanelTray> tray_;
    TrayCheck takesIcons_;
    // Made only once a tray is there: Qt settles on how it reaches the tray when the first
    // icon is made, so one made before the tray would never reach a tray started later.
    std::unique_ptr<QSystemTrayIcon> icon_;
};
