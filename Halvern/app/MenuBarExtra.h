#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

class AppModel;
class QAction;

// The app's one permanent place in the desktop's panel: a capsule in the system tray whose
// menu holds the app's main commands. The enabled states follow the settings, and the update
// item follows the updater, also while the menu is open. Without a system tray (a bare X
// server) the menu is not shown and the app runs on.
class MenuBarExtra final : public QObject {
    Q_OBJECT
public:
    // What the menu asks of the app beyond the model.
    struct Actions {
        std::function<void(const std::optional<QString>& page)> openSettings;
        std::function<void()> showWelcome;
        std::function<void()> quit;
    };

    MenuBarExtra(AppModel& model, Actions actions, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    QMenu& menu() { return menu_; }
    // Whether the icon is in a system tray.
    bool isShown() const { return tray_.isVisible(); }

    // The capsule, drawn at the usual tray sizes.
    static QIcon capsuleIcon();

private:
    QAction* addItem(const QString& title, const QKeySequence& shortcut, std::function<void()> action);
    void refreshUpdateItem();

    AppModel& model_;
    Actions actions_;
    QMenu menu_;
    QSystemTrayIcon tray_;
    QAction* openTray_ = nullptr;
    QAction* toggleTranscribe_ = nullptr;
    QAction* update_ = nullptr;
};
