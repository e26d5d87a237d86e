#pragma once

#include "sensing/KeyNames.h"

#include <IslandCore/IslandActivity.h>

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class DarkMenu;
class QMenu;
class QWidget;
class UpdateService;

// One row of an island menu: a divider, or an item with a title and a system symbol and what
// choosing it does.
struct IslandMenuRow {
    enum class Action {
        divider,
        select,        // the island opens on the row's activity
        collapse,      // the island closes
        openSettings,  // the settings window, no page named
        quit,          // the application quits
        // The app's commands (appMenuRows):
        togglePinned,         // "Show Island"
        openTray,             // selects the tray, only while the tray is on
        toggleTranscription,  // only while dictation is on
        installUpdate,        // the updater's install and relaunch; shown only while it offers one
        showWelcome,          // the welcome window
        openAbout,            // the settings window on the About page
    };
    Action action = Action::divider;
    QString title;
    QString symbol;
    island::IslandActivity activity = island::IslandActivity::home;  // what `select` selects
    // The key that does the same from anywhere (KeyNames), shown beside the title; empty for none.
    QString keys = {};

    static IslandMenuRow divider() { return {}; }
    static IslandMenuRow select(QString title, QString symbol, island::IslandActivity activity)
    {
        return {Action::select, std::move(title), std::move(symbol), activity};
    }
    static IslandMenuRow collapse()
    {
        return {Action::collapse, QStringLiteral("Collapse"), QStringLiteral("chevron.up")};
    }
    static IslandMenuRow settings()
    {
        return {Action::openSettings, QStringLiteral("Settings\u2026"), QStringLiteral("gearshape")};
    }
    static IslandMenuRow quit() { return {Action::quit, QStringLiteral("Quit Lumeva"), QStringLiteral("power")}; }

    friend bool operator==(const IslandMenuRow&, const IslandMenuRow&) = default;
};

// The app's main commands, top to bottom: Show Island, Open Tray, Toggle Transcribe, the update
// item, Settings…, Welcome, About and Quit. Only Open Tray (the tray chord) and Toggle Transcribe
// (the dictation hot key) have keys: the menus take none of their own. The panel's status icon lists them, and while
// there is no such icon the island's own context menu does. The update item's title follows the updater.
// The app's commands, with the keys hinted that are heard.
std::vector<IslandMenuRow> appMenuRows(KeysHeard heard);

// What the island menus' items do; the quit and update items act by themselves.
struct IslandMenuActions {
    std::function<void(island::IslandActivity activity)> select;
    std::function<void()> collapse;
    std::function<void(std::optional<QString> page)> openSettings;  // on the page, when one is named
    std::function<void()> togglePinned;
    std::function<void()> toggleTranscription;
    std::function<void()> showWelcome;
};

// The island's menus: rows rendered as a real popup menu, dark like the island.
namespace IslandMenu {

// A menu of `rows` doing `actions`, a DarkMenu; the caller shows it and owns it.
DarkMenu* create(const std::vector<IslandMenuRow>& rows, AppSettings& settings, UpdateService& updates,
                 IslandMenuActions actions, QWidget* parent);

// Adds `rows` to `menu` as items doing `actions`, with their keys as hints (and their symbols
// as icons when `withIcons`). Items that depend on a setting or on the updater follow it for as
// long as the item lives, also while the menu is open.
void addRows(QMenu& menu, const std::vector<IslandMenuRow>& rows, AppSettings& settings, UpdateService& updates,
             const IslandMenuActions& actions, bool withIcons);
// Dresses a menu's rows like the island's: light text, rounded highlights, dark separators
// (DarkMenu draws the sheet under them).
void styleDark(QMenu& menu);

// A system symbol as a menu icon, in the menu's text colour.
QIcon icon(QStringView symbol, const QPalette& palette);

}  // namespace IslandMenu
