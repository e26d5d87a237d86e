#include "shell/island/ExpandedMoreMenu.h"

#include "calendar/CalendarService.h"
#include "core/AppModel.h"
#include "shell/island/IslandMenuActions.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "tray/TrayStore.h"

#include <QMenu>
#include <QPainter>

using island::IslandActivity;

namespace {

constexpr double kSymbolSize = 12;
constexpr double kSymbolOpacity = 0.38;
// Between the button's bottom edge and the menu it opens.
constexpr int kMenuGap = 4;

}  // namespace

MoreMenuState moreMenuState(AppModel& model)
{
    AppServices& services = model.services();
    return {.playing = services.media().state().isPlaying(),
            .hasEvents = !services.calendar().events().isEmpty(),
            .hasMessages = !services.inbox().notifications().isEmpty(),
            .hasTrayItems = !services.shelf().items().isEmpty(),
            .locked = model.isScreenLocked()};
}

QRectF ExpandedMoreMenu::frameOn(const QRectF& island, bool attached)
{
    return QRectF(island.right() - trailingInset(attached) - buttonWidth, island.top() + topInset, buttonWidth,
                  buttonHeight);
}

ExpandedMoreMenu::ExpandedMoreMenu(AppModel& model, QWidget* parent)
    : QAbstractButton(parent)
    , model_(model)
{
    setAccessibleName(QStringLiteral("More activities"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, &ExpandedMoreMenu::popUp);
}

QSize ExpandedMoreMenu::sizeHint() const { return QSizeF(buttonWidth, buttonHeight).toSize(); }

DarkMenu* ExpandedMoreMenu::createMenu(QWidget* parent)
{
    return IslandMenu::create(moreMenuRows(moreMenuState(model_)), model_.settings(), model_.services().updates(),
                              islandMenuActions(model_), parent);
}

void ExpandedMoreMenu::popUp()
{
    if (menu_) return;
    DarkMenu* menu = createMenu(this);
    menu_ = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The card is the island the button sits on: the menu opens under the button, inside it.
    QWidget* card = parentWidget() ? parentWidget() : this;
    menu->popUpBelow(this, QRect(card->mapToGlobal(QPoint(0, 0)), card->size()), kMenuGap);
}

void ExpandedMoreMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolIcon::paint(painter, u"ellipsis", QRectF(rect()), kSymbolSize, IslandTheme::white(kSymbolOpacity),
                      QFont::Bold);
}
