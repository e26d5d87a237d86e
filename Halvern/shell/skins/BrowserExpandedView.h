#pragma once

#include "foundation/Scheduler.h"
#include "platform/WindowKeystrokes.h"
#include "skins/FrontmostApp.h"
#include "shell/skins/BrowserRules.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <vector>

class AppIconImage;
class AppSettings;
class BrowserServices;
class DesktopPermissions;
class FrontmostAppMonitor;
class BookmarkDock;
class IslandLabel;
class QVBoxLayout;
class TabCarousel;

// ---- Views ---------------------------------------------------------------------------------

// A bordered button of the browser skin: a capsule with a symbol and a label, or a circle with
// a symbol alone (its tool tip names it).
class SkinButton final : public QAbstractButton {
    Q_OBJECT
public:
    SkinButton(QString symbol, QString label, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setSymbolColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString label_;
    QColor symbolColor_;
};

// The expanded island while a browser is in front: which browser and site, its tabs (a
// carousel, or where tabs cannot be read the window's title), the browser controls and the
// bookmarks bar. It steers the browser from outside: shortcuts into its window, and a re-read
// of its tabs shortly after each action.
class BrowserExpandedView final : public QWidget {
    Q_OBJECT
public:
    // A re-read of the tabs after an action waits this long for the browser to act.
    static constexpr double kRefreshDelay = 0.26;

    // `permissions` says whether the desktop lets browsers show their tabs.
    BrowserExpandedView(BrowserServices& browser, FrontmostAppMonitor& monitor, DesktopPermissions& permissions,
                        const AppSettings& settings, const FrontmostApp& app, Scheduler& scheduler,
                        QWidget* parent = nullptr);

    // The app shown; a different browser reloads the bookmarks.
    void setApp(const FrontmostApp& app);

    // For tests and screenshots: the parts as they stand.
    TabCarousel* carousel() const { return carousel_; }
    BookmarkDock* dock() const { return dock_; }
    SkinButton* newTabButton() const { return newTab_; }
    SkinButton* reloadButton() const { return reload_; }
    SkinButton* copyLinkButton() const { return copyLink_; }
    SkinButton* bookmarkButton() const { return bookmark_; }
    QString titleText() const;
    QString hintText() const;
    // The tab count above the tabs; empty while no tab was read.
    QString tabCountLabel() const;

private:
    void refresh();
    // What to do so that tabs read through the accessibility bus show.
    QString treeHint() const;
    void refreshSoon();
    void press(Keystroke key);
    void copyLink();
    void addBookmark();
    QColor tint() const;

    BrowserServices& browser_;
    FrontmostAppMonitor& monitor_;
    DesktopPermissions& permissions_;
    FrontmostApp app_;
    Scheduler& scheduler_;
    AppIconImage* icon_ = nullptr;
    IslandLabel* name_;
    IslandLabel* domain_;
    IslandLabel* count_;
    QWidget* tabRow_;
    TabCarousel* carousel_;
    QWidget* noTabs_;
    IslandLabel* title_;
    IslandLabel* hint_;
    SkinButton* newTab_;
    SkinButton* reload_;
    SkinButton* copyLink_;
    SkinButton* bookmark_;
    BookmarkDock* dock_;
    std::vector<TaskHandle> refreshes_;
    // Whether the desktop lets browsers show their tabs, as last read; none until needed.
    mutable std::optional<bool> browserControl_;
};
