#include "shell/tray/TrayCarousel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "shell/kit/DarkMenu.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandMenu.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"
#include "shell/tray/TrayCard.h"
#include "shell/tray/TrayMultiDragSource.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace TrayCarouselRules;

namespace {

constexpr double kArrivingScale = 0.92;
// Cards exist for the items on screen and this far beyond each end; a few more are kept spare.
constexpr double kCardReach = 2 * TrayCarouselRules::pitch;
constexpr std::size_t kMaxSpares = 4;
constexpr double kLeavingScale = 0.88;

TrayCarouselRules::Modifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return {.shift = modifiers.testFlag(Qt::ShiftModifier), .command = modifiers.testFlag(Qt::ControlModifier)};
}

QIcon destructiveIcon()
{
    QPalette red;
    red.setColor(QPalette::WindowText, IslandTheme::systemRed());
    return IslandMenu::icon(u"trash", red);
}

}  // namespace

// One end of the strip on the island's solid body: the body itself, clear towards the cards.
// Over the cards it fades them into the body as the opacity mask would, without drawing the
// whole strip offscreen for each change of a card.
class TrayCarousel::EdgeFade final : public QWidget {
public:
    EdgeFade(bool leading, QWidget* parent)
        : QWidget(parent)
        , leading_(leading)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QLinearGradient gradient(leading_ ? QPointF(0, 0) : QPointF(width(), 0),
                                 leading_ ? QPointF(width(), 0) : QPointF(0, 0));
        const QColor body = IslandTheme::body();
        QColor clear = body;
        clear.setAlpha(0);
        gradient.setColorAt(0, body);
        gradient.setColorAt(1, clear);
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    bool leading_;
};

TrayCarousel::TrayCarousel(TrayThumbnails& thumbnails, Scheduler& scheduler, const AppSettings& settings,
                           QWidget* parent)
    : QWidget(parent)
    , thumbnails_(thumbnails)
    , scheduler_(scheduler)
    , settings_(settings)
    , frames_(std::make_unique<FrameTicker>(scheduler, [this](double seconds) { return step(seconds); }))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(int(height));
    // The cards fade out towards both ends of the strip (the mask is set to the strip's width).
    fadeMask_ = new QGraphicsOpacityEffect(this);
    fadeMask_->setOpacity(1);
    setGraphicsEffect(fadeMask_);
    fadeEdges_ = {new EdgeFade(true, this), new EdgeFade(false, this)};
    for (EdgeFade* edge : fadeEdges_) edge->hide();
}

// On the island's solid body the ends fade into the body over the cards; elsewhere (glass, or
// outside the island) the mask fades the strip itself. The strip is laid out at the size of the
// island's card, which the outline holds once grown: the island still growing around it when it
// shows does not count.
void TrayCarousel::followGround()
{
    const bool onBody = OwnGround::liesOnBody(*this, OwnGround::Outline::growsAroundIt);
    const double fraction = fadeFraction(width());
    QLinearGradient fade(0, 0, 1, 0);
    fade.setCoordinateMode(QGradient::ObjectMode);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(fraction, Qt::black);
    fade.setColorAt(1 - fraction, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    fadeMask_->setOpacityMask(fade);
    fadeMask_->setEnabled(!onBody);
    const int reach = int(std::floor(fraction * width()));
    fadeEdges_[0]->setGeometry(0, 0, reach, QWidget::height());
    fadeEdges_[1]->setGeometry(width() - reach, 0, reach, QWidget::height());
    for (EdgeFade* edge : fadeEdges_) {
        edge->setVisible(onBody);
        if (onBody) edge->raise();
    }
}

void TrayCarousel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followGround();
}

TrayCarousel::~TrayCarousel() = default;

Spring TrayCarousel::spring() const { return Springs::settle(settings_.animationSpeed()); }

double TrayCarousel::offset() const { return offset_.value(); }
double TrayCarousel::targetOffset() const { return offset_.target(); }
bool TrayCarousel::isMoving() const { return frames_->isTicking(); }

// ---- Items --------------------------------------------------------------------------------------

void TrayCarousel::setItems(const QList<TrayItem>& items)
{
    const bool first = !shown_;
    shown_ = true;
    items_ = items;

    // Cards of items that went leave; cards of items still there take their new state and place.
    QSet<QUuid> ids;
    for (const TrayItem& item : items_) ids.insert(item.id);
    for (auto& slot : slots_) {
        if (!slot->leaving && !ids.contains(slot->id)) {
            slot->leaving = true;
            if (slot->dragSource) {
                slot->dragSource->hide();
                slot->dragSource->deleteLater();
                slot->dragSource = nullptr;
            }
            if (slot->card) slot->card->setAttribute(Qt::WA_TransparentForMouseEvents);
            slot->presence.animateTo(0, spring());
        }
    }
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const TrayItem& item = items_[i];
        const auto found = std::find_if(slots_.begin(), slots_.end(),
                                        [&](const auto& slot) { return !slot->leaving && slot->id == item.id; });
        if (found != slots_.end()) {
            (*found)->item = item;
            if ((*found)->card) (*found)->card->setItem(item);
            (*found)->place.animateTo(i * pitch, first ? Spring{0, 1} : spring());
            continue;
        }
        auto slot = std::make_unique<Slot>();
        slot->id = item.id;
        slot->item = item;
        slot->place.jumpTo(i * pitch);
        slot->presence.jumpTo(first ? 1 : 0);
        if (!first) slot->presence.animateTo(1, spring());
        slots_.push_back(std::move(slot));
    }

    if (first) {
        focusedID_ = items_.isEmpty() ? std::nullopt : std::optional<QUuid>(items_.first().id);
        setOffsetNow(0);
        reportFocus();
    } else {
        const std::optional<QUuid> kept = focusAfterChange(items_, focusedID_);
        if (kept != focusedID_) setFocused(kept);
        reportFocus();
        // The card in focus keeps its place at the leading margin.
        const auto index = std::find_if(items_.begin(), items_.end(),
                                        [&](const TrayItem& item) { return focusedID_ && item.id == *focusedID_; });
        glideTo(index == items_.end() ? 0 : offsetFor(int(index - items_.begin()), int(items_.size()), width()));
    }
    updateCardStates();
    updateDragSources();
    placeCards();
    startFrames();
}

void TrayCarousel::setCopiedID(const std::optional<QUuid>& id)
{
    if (id == copiedID_) return;
    copiedID_ = id;
    updateCardStates();
}

void TrayCarousel::setSelection(const QSet<QUuid>& selection)
{
    if (selection == selection_) return;
    selection_ = selection;
    updateCardStates();
    updateDragSources();
}

void TrayCarousel::changeSelection(QSet<QUuid> selection)
{
    setSelection(selection);
    if (onSelectionChange) onSelectionChange(selection_);
}

std::optional<TrayItem> TrayCarousel::itemWith(const QUuid& id) const
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const TrayItem& item) { return item.id == id; });
    if (found == items_.end()) return std::nullopt;
    return *found;
}

TrayCard* TrayCarousel::card(const QUuid& id) const
{
    for (const auto& slot : slots_) {
        if (!slot->leaving && slot->id == id) return slot->card;
    }
    return nullptr;
}

QList<TrayCard*> TrayCarousel::cards() const
{
    QList<TrayCard*> all;
    for (const auto& slot : slots_) {
        if (slot->card) all.append(slot->card);
    }
    return all;
}

TrayMultiDragSource* TrayCarousel::dragSource(const QUuid& id) const
{
    for (const auto& slot : slots_) {
        if (!slot->leaving && slot->id == id) return slot->dragSource;
    }
    return nullptr;
}

void TrayCarousel::updateCardStates()
{
    for (const auto& slot : slots_) {
        if (slot->leaving || !slot->card) continue;
        slot->card->setFocused(focusedID_ == slot->id);
        slot->card->setCopied(copiedID_ == slot->id);
        slot->card->setSelected(selection_.contains(slot->id));
    }
}

// While several cards are selected, each selected card drags them all and takes the clicks.
void TrayCarousel::updateDragSources()
{
    const bool several = selection_.size() > 1;
    for (const auto& slot : slots_) {
        const bool wanted = several && !slot->leaving && selection_.contains(slot->id) && slot->card;
        if (!wanted) {
            // The overlay may be the one whose click changed the selection: it goes once its
            // event is over.
            if (slot->dragSource) {
                slot->dragSource->hide();
                slot->dragSource->deleteLater();
                slot->dragSource = nullptr;
            }
            continue;
        }
        if (slot->dragSource) continue;
        const QUuid id = slot->id;
        auto* source = new TrayMultiDragSource(
            thumbnails_,
            [this] {
                QList<TrayItem> chosen;
                for (const TrayItem& item : items_) {
                    if (selection_.contains(item.id)) chosen.append(item);
                }
                return chosen;
            },
            [this, id](bool ctrlHeld) {
                if (ctrlHeld) {
                    QSet<QUuid> next = selection_;
                    next.remove(id);
                    changeSelection(next);
                    Haptics::tick();
                } else if (const auto item = itemWith(id); item && onCopy) {
                    onCopy(*item);
                }
            },
            [this] { changeSelection({}); }, slot->card);
        source->setGeometry(slot->card->rect());
        source->show();
        slot->dragSource = source;
    }
}

// ---- Scrolling and focus --------------------------------------------------------------------------

void TrayCarousel::wheelEvent(QWheelEvent* event)
{
    const double points = wheelPoints(event->angleDelta(), event->pixelDelta());
    if (points == 0 && event->phase() != Qt::ScrollEnd) {
        event->ignore();
        return;
    }
    event->accept();
    scrollBy(points);
    if (event->phase() == Qt::ScrollEnd) {
        snap();
    } else {
        // X11 reports no end of a scroll: the strip snaps once the wheel has rested a moment.
        snapTask_ = scheduler_.after(snapPause, [this] { snap(); });
    }
}

void TrayCarousel::scrollBy(double points)
{
    const double limit = maxOffset(int(items_.size()), width());
    followsScroll_ = true;
    setOffsetNow(std::clamp(offset_.value() + points, 0.0, limit));
}

void TrayCarousel::snap()
{
    snapTask_.cancel();
    followsScroll_ = true;
    offset_.animateTo(snapped(offset_.value(), int(items_.size()), width()), spring());
    startFrames();
}

void TrayCarousel::scrollTo(const QUuid& id)
{
    const auto index = std::find_if(items_.begin(), items_.end(), [&](const TrayItem& item) { return item.id == id; });
    if (index == items_.end()) return;
    snapTask_.cancel();
    glideTo(offsetFor(int(index - items_.begin()), int(items_.size()), width()));
    setFocused(id);
}

// Moves the strip to a card chosen already: the cards it passes on the way take no focus.
void TrayCarousel::glideTo(double offset)
{
    followsScroll_ = false;
    offset_.animateTo(offset, spring());
    startFrames();
}

void TrayCarousel::setOffsetNow(double offset)
{
    offset_.jumpTo(offset);
    followOffset();
    placeCards();
}

// The card at the leading margin is the one in focus.
void TrayCarousel::followOffset()
{
    const std::optional<int> index = focusIndex(offset_.value(), int(items_.size()));
    setFocused(index ? std::optional<QUuid>(items_[*index].id) : std::nullopt);
}

void TrayCarousel::setFocused(const std::optional<QUuid>& id)
{
    if (id == focusedID_) return;
    focusedID_ = id;
    Haptics::detent();
    updateCardStates();
    reportFocus();
}

void TrayCarousel::reportFocus()
{
    if (!onFocusChange) return;
    std::optional<TrayItem> item = focusedID_ ? itemWith(*focusedID_) : std::nullopt;
    if (!item && !items_.isEmpty()) item = items_.first();
    onFocusChange(item);
}

// ---- Motion -------------------------------------------------------------------------------------

void TrayCarousel::startFrames()
{
    const bool moving = offset_.isMoving() || std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) {
                            return slot->place.isMoving() || slot->presence.isMoving();
                        });
    if (moving) {
        frames_->start();
    } else {
        step(0);
    }
}

bool TrayCarousel::step(double seconds)
{
    bool moving = false;
    if (offset_.isMoving()) {
        offset_.step(seconds);
        moving |= offset_.isMoving();
        if (followsScroll_) followOffset();
    }
    for (auto it = slots_.begin(); it != slots_.end();) {
        Slot& slot = **it;
        slot.place.step(seconds);
        slot.presence.step(seconds);
        // A leaving card is gone the moment it first turns transparent.
        if (slot.leaving && (slot.presence.value() <= 0 || !slot.presence.isMoving())) {
            if (slot.card) slot.card->deleteLater();
            it = slots_.erase(it);
            continue;
        }
        moving |= slot.place.isMoving() || slot.presence.isMoving();
        ++it;
    }
    placeCards();
    return moving;
}

TrayCarousel::Slot* TrayCarousel::slotOf(const TrayCard* card)
{
    for (const auto& slot : slots_) {
        if (!slot->leaving && slot->card == card) return slot.get();
    }
    return nullptr;
}

void TrayCarousel::giveCard(Slot& slot)
{
    while (!spares_.empty() && !slot.card) {
        slot.card = spares_.back();
        spares_.pop_back();
    }
    if (slot.card) {
        slot.card->setItem(slot.item);
    } else {
        auto* card = new TrayCard(slot.item, thumbnails_, scheduler_, settings_, this);
        connect(card, &TrayCard::pinRequested, this, [this, card] {
            if (const Slot* owner = slotOf(card); owner && onPin) onPin(owner->item);
        });
        connect(card, &TrayCard::deleteRequested, this, [this, card] {
            if (const Slot* owner = slotOf(card); owner && onDelete) onDelete(owner->item);
        });
        slot.card = card;
    }
    slot.card->setFocused(focusedID_ == slot.id);
    slot.card->setCopied(copiedID_ == slot.id);
    slot.card->setSelected(selection_.contains(slot.id));
    slot.card->show();
}

void TrayCarousel::takeCard(Slot& slot)
{
    if (slot.dragSource) {
        slot.dragSource->hide();
        slot.dragSource->deleteLater();
        slot.dragSource = nullptr;
    }
    TrayCard* card = slot.card;
    slot.card = nullptr;
    card->setHovering(false);
    card->hide();
    if (spares_.size() < kMaxSpares) {
        spares_.push_back(card);
    } else {
        card->deleteLater();
    }
}

void TrayCarousel::placeCards()
{
    bool gaveCards = false;
    for (const auto& slot : slots_) {
        const double x = margin + slot->place.value() - offset_.value();
        // A card pressed or dragged keeps its widget until the gesture is over.
        const bool near = x + cardWidth > -kCardReach && x < width() + kCardReach;
        if (!near && slot->card && !slot->leaving && pressedID_ != slot->id) takeCard(*slot);
        if (near && !slot->card && !slot->leaving) {
            giveCard(*slot);
            gaveCards = true;
        }
        if (!slot->card) continue;
        slot->card->setGeometry(QRectF(x, topRoom, cardWidth, cardHeight).toRect());
        const double presence = std::clamp(slot->presence.value(), 0.0, 1.0);
        const double from = slot->leaving ? kLeavingScale : kArrivingScale;
        slot->card->setPresence(from + (1 - from) * slot->presence.value(), presence);
        if (slot->dragSource) slot->dragSource->setGeometry(slot->card->rect());
    }
    if (gaveCards) {
        updateDragSources();
        // New cards go on top: the ends stay above them.
        for (EdgeFade* edge : fadeEdges_)
            if (edge->isVisible()) edge->raise();
    }
}

void TrayCarousel::resizeEvent(QResizeEvent*)
{
    // A wider strip may scroll less.
    const double limit = maxOffset(int(items_.size()), width());
    if (offset_.target() > limit) setOffsetNow(limit);
    placeCards();
    followGround();
}

// ---- Clicks, menu and drag ---------------------------------------------------------------------

TrayCarousel::Slot* TrayCarousel::slotAt(QPointF position)
{
    for (const auto& slot : slots_) {
        if (!slot->leaving && slot->card && slot->card->geometry().contains(position.toPoint())) return slot.get();
    }
    return nullptr;
}

void TrayCarousel::clickCard(const QUuid& id, Qt::KeyboardModifiers modifiers)
{
    const std::optional<TrayItem> item = itemWith(id);
    if (!item) return;
    QSet<QUuid> selection = selection_;
    switch (click(items_, id, modifiersOf(modifiers), selection, anchorID_)) {
    case ClickEffect::copy:
        if (onCopy) onCopy(*item);
        break;
    case ClickEffect::rangeAdded:
    case ClickEffect::toggled:
        changeSelection(selection);
        Haptics::tick();
        break;
    }
}

void TrayCarousel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Slot* slot = slotAt(event->position());
    if (!slot) {
        event->ignore();
        return;
    }
    pressedAt_ = event->position();
    pressedID_ = slot->id;
}

void TrayCarousel::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || !pressedID_) return;
    if ((event->position() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    const QUuid id = *pressedID_;
    pressedAt_.reset();
    pressedID_.reset();
    startDrag(id);
}

void TrayCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedAt_ || !pressedID_ || event->button() != Qt::LeftButton) return;
    const QUuid id = *pressedID_;
    pressedAt_.reset();
    pressedID_.reset();
    clickCard(id, event->modifiers());
}

void TrayCarousel::startDrag(const QUuid& id)
{
    const std::optional<TrayItem> item = itemWith(id);
    TrayCard* shown = card(id);
    if (!item || !shown) return;
    const QPixmap picture = shown->grab();
    std::unique_ptr<QMimeData> data = dragData(*item);
    if (runDrag_) {
        runDrag_(std::move(data), picture);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2) / picture.devicePixelRatio());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QMenu* TrayCarousel::menuFor(const QUuid& id)
{
    const std::optional<TrayItem> item = itemWith(id);
    if (!item) return nullptr;
    auto* menu = new DarkMenu(this);
    for (const MenuEntry& entry : menuEntries(*item, onAirDrop && canAirDrop && canAirDrop())) {
        if (entry.action == MenuAction::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        // A destructive entry carries the red trash.
        if (entry.destructive) action->setIcon(destructiveIcon());
        const TrayItem target = *item;
        connect(action, &QAction::triggered, this, [this, target, what = entry.action] {
            const auto call = [&](const std::function<void(const TrayItem&)>& callback) {
                if (callback) callback(target);
            };
            switch (what) {
            case MenuAction::copy: call(onCopy); break;
            case MenuAction::open: call(onOpen); break;
            case MenuAction::pin: call(onPin); break;
            case MenuAction::reveal: call(onReveal); break;
            case MenuAction::airDrop: call(onAirDrop); break;
            case MenuAction::remove: call(onDelete); break;
            case MenuAction::separator: break;
            }
        });
    }
    return menu;
}

void TrayCarousel::contextMenuEvent(QContextMenuEvent* event)
{
    Slot* slot = slotAt(event->pos());
    if (!slot) {
        event->ignore();
        return;
    }
    QMenu* menu = menuFor(slot->id);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
