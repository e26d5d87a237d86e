#pragma once

#include "shell/kit/DarkMenu.h"
#include "shell/kit/IslandMenu.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QRectF>

#include <vector>

class AppModel;

// What the expanded island's menu offers depends on.
struct MoreMenuState {
    bool playing = false;       // something plays (a playback rate above 0)
    bool hasEvents = false;     // the calendar has events
    bool hasMessages = false;   // the inbox holds notifications
    bool hasTrayItems = false;  // the tray holds items
    bool locked = false;        // the screen is locked

    // The state as the model and its services have it now.
    static MoreMenuState of(AppModel& model);
};

// The rows of the expanded island's menu: the activities to jump to (Home and Focus always,
// the others while they have something to show), Collapse, Settings… and Quit. While the
// screen is locked the island offers only what the lock screen may show: Now Playing (while
// something plays) and Collapse.
std::vector<IslandMenuRow> moreMenuRows(const MoreMenuState& state);

// The ellipsis button at the expanded island's top trailing corner. A click opens the menu of
// moreMenuRows, built from the model as it is at that moment, below the button.
class ExpandedMoreMenu final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double buttonWidth = 30;
    static constexpr double buttonHeight = 20;
    static constexpr double topInset = 9;
    // From the island's trailing edge: clear of the attached outline's shoulder, or closer in
    // on the floating island.
    static double trailingInset(bool attached) { return attached ? 36 : 20; }
    // Where the button sits on an island drawn at `island`.
    static QRectF frameOn(const QRectF& island, bool attached);

    explicit ExpandedMoreMenu(AppModel& model, QWidget* parent = nullptr);

    // The menu for the model as it is now; the caller shows it and owns it.
    DarkMenu* createMenu(QWidget* parent);
    // The menu this button has open, if any.
    QMenu* openMenu() const { return menu_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void popUp();

    AppModel& model_;
    QPointer<QMenu> menu_;
};
