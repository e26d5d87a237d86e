#pragma once

#include <IslandCore/IslandActivity.h>

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <vector>

class AppModel;
class DarkMenu;
class QMenu;
class QWidget;

// One row of an island menu: a divider, or an item with a title and a system symbol and what
// choosing it does.
struct IslandMenuRow {
    enum class Action {
        divider,
        select,        // AppModel::select(activity)
        collapse,      // AppModel::closeExpanded()
        openSettings,  // the model's openSettings hook, no page named
        quit,          // the application quits
    };
    Action action = Action::divider;
    QString title;
    QString symbol;
    island::IslandActivity activity = island::IslandActivity::home;  // what `select` selects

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

// The island's menus: rows rendered as a real popup menu, dark like the island.
namespace IslandMenu {

// A menu of `rows` whose items act on `model`, a DarkMenu; the caller shows it and owns it.
DarkMenu* create(const std::vector<IslandMenuRow>& rows, AppModel& model, QWidget* parent);

// Dresses a menu's rows like the island's: light text, rounded highlights, dark separators
// (DarkMenu draws the sheet under them).
void styleDark(QMenu& menu);

// A system symbol as a menu icon, in the menu's text colour.
QIcon icon(QStringView symbol, const QPalette& palette);

}  // namespace IslandMenu
