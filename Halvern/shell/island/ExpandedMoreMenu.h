#pragma once

#include "shell/island/MoreMenuRules.h"
#include "shell/kit/DarkMenu.h"
#include "shell/kit/IslandMenu.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QRectF>

class AppModel;

// The menu's state as the model and its services have it now.
MoreMenuState moreMenuState(AppModel& model);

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
