#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/tray/TrayCarouselRules.h"
#include "tray/TrayItem.h"

#include <QList>
#include <QMimeData>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class FrameTicker;
class QGraphicsOpacityEffect;
class QMenu;
class TrayCard;
class TrayMultiDragSource;
class TrayThumbnails;

// The tray's strip of cards: one card per item, side by side (made only for the items on
// screen and a card's width around it, and passed on to others as the strip scrolls), scrolled by the wheel (precise or
// stepped, Shift or not) and snapped to a card once the wheel rests, faded out over the outer
// 6 % at each end. Cards that arrive grow in from 0.92 and fade in; cards that go shrink to 0.88
// and fade out; the rest glide to their new places. The card at the leading margin is the one
// in focus: each change of it gives a detent and is reported; when it leaves the list the
// focus falls back to the first card.
//
// A click copies a card, Shift adds the range from the last clicked card, Ctrl adds or removes
// one. A right click opens the card's menu; dragging a card carries its content, and while
// several cards are selected each selected card drags all of them at once. The strip owns no
// tray data: the host gives it the items, the copied item and the selection, and hears of
// every action through the callbacks.
class TrayCarousel final : public QWidget {
    Q_OBJECT
public:
    // Room above and below the cards for their hover lift and shadow.
    static constexpr double topRoom = 8;
    static constexpr double bottomRoom = 22;
    static constexpr double height = topRoom + TrayCarouselRules::cardHeight + bottomRoom;

    TrayCarousel(TrayThumbnails& thumbnails, Scheduler& scheduler, const AppSettings& settings,
                 QWidget* parent = nullptr);
    ~TrayCarousel() override;

    // The cards to show, in order. The first call shows them at once and reports the focus;
    // later calls animate the change.
    void setItems(const QList<TrayItem>& items);
    const QList<TrayItem>& items() const { return items_; }
    void setCopiedID(const std::optional<QUuid>& id);
    // The host's selection; the strip changes it only through `onSelectionChange`.
    void setSelection(const QSet<QUuid>& selection);
    const QSet<QUuid>& selection() const { return selection_; }

    std::function<void(const TrayItem&)> onCopy;
    std::function<void(const TrayItem&)> onOpen;
    std::function<void(const TrayItem&)> onDelete;
    std::function<void(const TrayItem&)> onPin;
    std::function<void(const TrayItem&)> onReveal;
    std::function<void(const TrayItem&)> onAirDrop;
    // Whether a file can be sent to a device now; the menu offers it only then.
    std::function<bool()> canAirDrop;
    std::function<void(const std::optional<TrayItem>&)> onFocusChange;
    std::function<void(const QSet<QUuid>&)> onSelectionChange;

    // The card in focus; scrolls it to the leading margin when set.
    const std::optional<QUuid>& focusedID() const { return focusedID_; }
    void scrollTo(const QUuid& id);
    // How far the strip is scrolled now, and where it is heading.
    double offset() const;
    double targetOffset() const;
    bool isMoving() const;
    bool isWaitingToSnap() const { return snapTask_.isActive(); }

    // A click on the card of `id`, as the mouse gives it.
    void clickCard(const QUuid& id, Qt::KeyboardModifiers modifiers);
    // The menu of the card of `id`, built but not shown; the caller owns it.
    QMenu* menuFor(const QUuid& id);

    // The card of an item shown (not one leaving), and every card on the strip.
    TrayCard* card(const QUuid& id) const;
    QList<TrayCard*> cards() const;
    // The multi-drag overlay on the card of `id`, while several cards are selected.
    TrayMultiDragSource* dragSource(const QUuid& id) const;

    // What runs a one-card drag: QDrag unless set (tests take the data instead).
    using DragRunner = std::function<Qt::DropAction(std::unique_ptr<QMimeData>, const QPixmap&)>;
    void setDragRunner(DragRunner runner) { runDrag_ = std::move(runner); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class EdgeFade;

    struct Slot {
        QUuid id;
        TrayItem item;
        QPointer<TrayCard> card;  // only while the slot is on screen or near it
        SpringAnimator place;     // the card's distance from the first card's place
        SpringAnimator presence;  // 0 gone, 1 fully there
        bool leaving = false;
        QPointer<TrayMultiDragSource> dragSource;
    };

    Spring spring() const;
    void scrollBy(double points);
    void snap();
    void glideTo(double offset);
    void setOffsetNow(double offset);
    void followOffset();
    void setFocused(const std::optional<QUuid>& id);
    void reportFocus();
    std::optional<TrayItem> itemWith(const QUuid& id) const;
    Slot* slotAt(QPointF position);
    void placeCards();
    // Gives the slot a card (a spare one when there is one) or takes it back into the spares.
    void giveCard(Slot& slot);
    void takeCard(Slot& slot);
    Slot* slotOf(const TrayCard* card);
    void updateCardStates();
    void updateDragSources();
    void changeSelection(QSet<QUuid> selection);
    void startDrag(const QUuid& id);
    bool step(double seconds);
    void startFrames();
    void followGround();

    TrayThumbnails& thumbnails_;
    Scheduler& scheduler_;
    const AppSettings& settings_;
    QList<TrayItem> items_;
    bool shown_ = false;
    std::optional<QUuid> copiedID_;
    QSet<QUuid> selection_;
    std::optional<QUuid> focusedID_;
    std::optional<QUuid> anchorID_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // Hidden cards taken from slots that scrolled away, for the next slots that come near.
    std::vector<QPointer<TrayCard>> spares_;
    SpringAnimator offset_;
    // Whether the focus follows the strip's movement: while the user scrolls and it snaps, not
    // while it glides to a card already in focus.
    bool followsScroll_ = true;
    std::unique_ptr<FrameTicker> frames_;
    TaskHandle snapTask_;
    std::optional<QPointF> pressedAt_;
    std::optional<QUuid> pressedID_;
    DragRunner runDrag_;
    QGraphicsOpacityEffect* fadeMask_ = nullptr;
    std::array<EdgeFade*, 2> fadeEdges_{};
};
