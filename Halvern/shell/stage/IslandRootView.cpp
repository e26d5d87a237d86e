#include "shell/stage/IslandRootView.h"

#include "shell/island/OnboardingGlow.h"

#include "core/AppModel.h"
#include "shell/calendar/CallViews.h"
#include "shell/agents/AgentViews.h"
#include "shell/island/CompactAccessoryChip.h"
#include "shell/dictation/DictationViews.h"
#include "shell/calendar/CompactMeetingIslandView.h"
#include "shell/media/MediaFlanks.h"
#include "shell/calendar/JoinButton.h"
#include "shell/notifications/CompactNotificationIslandView.h"
#include "shell/tray/CompactTrayViews.h"
#include "shell/island/CompactIslandViews.h"
#include "shell/stage/ExpandedIslandView.h"
#include "shell/island/ExpandedMoreMenu.h"
#include "shell/stage/IslandDropDelegate.h"
#include "shell/island/IslandMenuActions.h"
#include "shell/island/ModelFlanks.h"
#include "shell/kit/IslandMenu.h"
#include "shell/island/IslandMotion.h"
#include "shell/island/IslandPlacement.h"
#include "shell/island/IslandSurfaceView.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/MorphIn.h"
#include "shell/kit/OwnGround.h"
#include "shell/peek/PeekActivityView.h"
#include "shell/skins/SkinViews.h"
#include "shell/island/SwipeTrackingView.h"
#include "shell/status/CompactAccessoryViews.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScopedValueRollback>

#include <utility>

using island::IslandActivity;
using island::IslandPresentation;
using island::TrackpadSwipeDirection;

// ---- Rules ---------------------------------------------------------------------------------

ContentPadding contentPadding(const IslandPresentation& presentation, CompactAccessory accessory, bool attached)
{
    const bool bare = accessory == CompactAccessory::none;
    switch (presentation.kind()) {
    case IslandPresentation::Kind::peek:
        if (island::usesNotchHUD(*presentation.activity())) return {3, 3};
        return {attached ? 22.0 : 12.0, 7};
    case IslandPresentation::Kind::expanded: return {attached ? 40.0 : 24.0, 10};
    case IslandPresentation::Kind::compact: return bare ? ContentPadding{10, 3} : ContentPadding{4, 3};
    case IslandPresentation::Kind::hover: return bare ? ContentPadding{11, 4} : ContentPadding{4, 3};
    }
    return {};
}

ContentBranch contentBranch(const IslandPresentation& presentation, CompactAccessory accessory)
{
    switch (presentation.kind()) {
    case IslandPresentation::Kind::compact: return {ContentBranch::Kind::compact, accessory};
    case IslandPresentation::Kind::hover: return {ContentBranch::Kind::hover, accessory};
    case IslandPresentation::Kind::peek: return {ContentBranch::Kind::peek};
    case IslandPresentation::Kind::expanded: return {ContentBranch::Kind::expanded};
    }
    return {};
}

ContentMorph contentMorph(const IslandPresentation& presentation)
{
    const QPointF centre(0.5, 0.5), top(0.5, 0);
    switch (presentation.kind()) {
    case IslandPresentation::Kind::compact:
    case IslandPresentation::Kind::hover: return {0.7, centre, 0.85};
    case IslandPresentation::Kind::peek:
        if (island::usesNotchHUD(*presentation.activity())) return {0.7, centre, 0.85};
        return {0.88, top, 0.94};
    case IslandPresentation::Kind::expanded: return {0.9, top, 0.95};
    }
    return {};
}

bool takesKeyboard(const IslandPresentation& presentation)
{
    return presentation.isExpanded() && (presentation.activity() == IslandActivity::notification ||
                                         presentation.activity() == IslandActivity::shelf);
}

TapAction tapAction(const IslandPresentation& presentation)
{
    switch (presentation.kind()) {
    case IslandPresentation::Kind::compact:
    case IslandPresentation::Kind::hover: return TapAction::togglePinned;
    case IslandPresentation::Kind::peek:
        switch (*presentation.activity()) {
        case IslandActivity::airdrop: return TapAction::openAirDrop;
        case IslandActivity::notification: return TapAction::openNotifications;
        default: return TapAction::openFromPeek;
        }
    case IslandPresentation::Kind::expanded: return TapAction::nothing;
    }
    return TapAction::nothing;
}

SwipeAction swipeAction(TrackpadSwipeDirection direction, Qt::KeyboardModifiers modifiers, const SwipeContext& context)
{
    const bool down = direction == TrackpadSwipeDirection::down;
    if (modifiers == Qt::NoModifier) {
        // The notification list scrolls with the same gesture.
        if (context.presentation == IslandPresentation::expanded(IslandActivity::notification))
            return SwipeAction::nothing;
        if (!down) return SwipeAction::closeFromSwipe;
        if (context.inCaptureWindow) return SwipeAction::captureWindowSwipeDown;
        if (context.canSwapCallChip) return SwipeAction::callChipSwipeDown;
        return SwipeAction::openFromSwipe;
    }
    if (modifiers == Qt::ControlModifier) {
        if (down) return SwipeAction::openTrayFromSwipe;
        return context.presentation.isExpanded() ? SwipeAction::closeExpanded : SwipeAction::nothing;
    }
    return SwipeAction::nothing;
}

// ---- View ----------------------------------------------------------------------------------

namespace {

// Resting content with the pull handle at its bottom edge, under the notch rather than under
// the island's centre when unequal flanks shift the island.
class HandledContent final : public QWidget {
public:
    HandledContent(AppModel& model, QWidget* content, QWidget* parent)
        : QWidget(parent)
        , model_(model)
        , content_(content)
        , handle_(new PullHandle(this))
    {
        content_->setParent(this);
        handle_->raise();
        connect(&model_, &AppModel::measuredFlanksChanged, this, &HandledContent::place);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        content_->setGeometry(rect());
        const QSize size = handle_->sizeHint();
        const double x = (width() - size.width()) / 2.0 - IslandPlacement::flankShift(model_.islandFlanks());
        handle_->setGeometry(QRectF(x, height() - size.height(), size.width(), size.height()).toRect());
    }

    AppModel& model_;
    QWidget* content_;
    PullHandle* handle_;
};

}  // namespace

IslandRootView::IslandRootView(AppModel& model, IslandMotion& motion, Scheduler& scheduler, QWidget* parent)
    : IslandHost(parent)
    , model_(model)
    , motion_(motion)
    , scheduler_(scheduler)
    , flanks_(new ModelFlanks(model, this))
    , surface_(new IslandSurfaceView(model, motion, scheduler, this))
    , host_(new QWidget(this))
    , swipeTracking_(new SwipeTrackingView(
          *this, [this] { return islandRect(); },
          [this](TrackpadSwipeDirection direction, Qt::KeyboardModifiers modifiers) {
              handleSwipe(direction, modifiers);
          }))
{
    setAttribute(Qt::WA_Hover);
    connect(&motion_, &IslandMotion::frameChanged, this, &IslandRootView::followFrame);
    // Glass showing, nothing in the island may paint the body as its ground.
    const auto followGlass = [this] { OwnGround::markGlass(*host_, !surface_->isSolid()); };
    connect(surface_, &IslandSurfaceView::glassChanged, this, followGlass);
    followGlass();
    // An island headed away from a still pointer (a card closing under it) is no longer hovered,
    // though no pointer event says so: no pull handle beside the pointer once it rests.
    connect(&motion_, &IslandMotion::targetChanged, this, [this] {
        if (pointerInside_ && pointer_)
            setPointerInside(motion_.silhouette().path(motion_.targetRect(QRectF(rect()))).contains(*pointer_));
    });
    connect(&model_, &AppModel::presentationChanged, this, &IslandRootView::showBranch);
    connect(&model_, &AppModel::compactAccessoryChanged, this, &IslandRootView::showBranch);
    // The resting and peek content keep the notch's width free.
    connect(&model_, &AppModel::notchMetricsChanged, this, [this] {
        if (branch_.kind != ContentBranch::Kind::expanded) replaceContent();
    });
    connect(&model_, &AppModel::usesNotchAttachedShapeChanged, this, &IslandRootView::placeContent);
    connect(&model_, &AppModel::accentColorChanged, this, &IslandRootView::followAccent);
    connect(&model_.greetings(), &GreetingController::onboardingProgressChanged, this,
            &IslandRootView::followOnboarding);
    drops_ = new IslandDropDelegate(model_, *this);
    replaceContent();
    followFrame();
}

QRectF IslandRootView::islandRect() const { return motion_.currentRect(QRectF(rect())); }

bool IslandRootView::isInsideIsland(QPointF point) const
{
    return motion_.silhouette().path(islandRect()).contains(point);
}

void IslandRootView::takeDrop(QPointF point, const QList<QUrl>& files) { drops_->takeDrop(point, files); }

void IslandRootView::resizeEvent(QResizeEvent*)
{
    surface_->setGeometry(rect());
    followFrame();
}

void IslandRootView::showBranch()
{
    if (contentBranch(model_.presentation(), model_.compactAccessory()) == branch_ && content_) {
        placeContent();
        recolourContent();
        return;
    }
    replaceContent();
}

void IslandRootView::replaceContent()
{
    // Building content may change what the island shows (a chip measured as it comes widens the
    // island, and a pointer on its edge may fall outside): the change follows this build, and
    // no content is built inside another and left behind.
    if (building_) {
        changedWhileBuilding_ = true;
        return;
    }
    {
        const QScopedValueRollback building(building_, true);
        buildAndShowContent();
    }
    if (std::exchange(changedWhileBuilding_, false)) showBranch();
}

void IslandRootView::buildAndShowContent()
{
    QWidget* leaving = content_;
    branch_ = contentBranch(model_.presentation(), model_.compactAccessory());
    const ContentMorph left = std::exchange(morph_, contentMorph(model_.presentation()));
    contentAccent_ = IslandTheme::accent();
    content_ = buildContent(branch_);
    // An expanded card grows in as one picture, until the island around it has settled too: it
    // holds the most to draw (the tray's strip, a player's artwork), and none of it needs to
    // move until then. Meanwhile it rides still, unmasked, and shows only inside the outline as
    // it draws: a frame of the island growing around it repaints the rim, not the card.
    const bool once = laidOutOnce();
    auto* morph = new MorphIn(*content_, morph_.scale, morph_.anchor, model_.presentationAnimation(), scheduler_,
                              once ? MorphIn::Picture::kept : MorphIn::Picture::live);
    riding_ = once ? morph : nullptr;
    if (once) {
        morph->holdWhile([this] { return motion_.isMoving(); });
        clipTransitionTo(*content_, outlineSeenBy(*content_));
    }
    if (leaving) {
        leaving_.append(leaving);
        new MorphOut(*leaving, left.removalScale, left.anchor, scheduler_);
        if (once) clipTransitionTo(*leaving, outlineSeenBy(*leaving));
    }
    followFrame();
    content_->show();
    showMoreMenu();
}

ExpandedMoreMenu* IslandRootView::moreMenu() const { return moreMenu_; }

QRect IslandRootView::paintedExtent() const
{
    QRect extent = surface_->paintedRect();
    if (glow_ && glow_->isVisible()) extent |= glow_->geometry();
    return extent;
}

void IslandRootView::showMoreMenu()
{
    const bool expanded = branch_.kind == ContentBranch::Kind::expanded;
    if (expanded && !moreMenu_) {
        moreMenu_ = new ExpandedMoreMenu(model_, host_);
        placeContent();
        moreMenu_->show();
        auto* fade = new FadeTransition(*moreMenu_, FadeTransition::Direction::in, 1, model_.presentationAnimation(),
                                        scheduler_, MorphIn::Picture::kept);
        if (ridesStill()) {
            fade->holdWhile([this] { return ridesStill(); });
            clipTransitionTo(*moreMenu_, outlineSeenBy(*moreMenu_));
        }
    } else if (!expanded && moreMenu_) {
        new FadeTransition(*moreMenu_, FadeTransition::Direction::out, 1, model_.presentationAnimation(), scheduler_);
        moreMenu_ = nullptr;
    }
    // Above the card, whose empty area takes no clicks, so clicks on the button reach it.
    if (moreMenu_) moreMenu_->raise();
}

void IslandRootView::followAccent(const std::optional<QColor>& desktopAccent)
{
    IslandTheme::useDesktopAccent(desktopAccent);
    recolourContent();
    update();
}

void IslandRootView::recolourContent()
{
    // Content takes the accent as it is built: a new accent rebuilds it in place, without a
    // morph, as if it had always been this colour. One that comes while content is being built
    // follows that build, like any other change.
    if (!content_ || contentAccent_ == IslandTheme::accent()) return;
    if (building_) {
        changedWhileBuilding_ = true;
        return;
    }
    {
        const QScopedValueRollback building(building_, true);
        content_->hide();
        content_->deleteLater();
        riding_ = nullptr;
        contentAccent_ = IslandTheme::accent();
        content_ = buildContent(branch_);
        followFrame();
        content_->show();
        showMoreMenu();
    }
    if (std::exchange(changedWhileBuilding_, false)) showBranch();
}

PeekActivityView* IslandRootView::peekView(AppModel& model, FlankLedger& flanks, QWidget* parent)
{
    AppServices& services = model.services();
    auto* view = new PeekActivityView(
        {.inbox = services.inbox(),
         .focusTimer = services.focusTimer(),
         .mediaSides = [&media = services.media(),
                        &scheduler = model.scheduler()] { return mediaPeekSides(media, scheduler); }},
        flanks, model.settings(), model.scheduler(),
        {.transient = [&model] { return model.transientActivity(); },
         .deviceBattery = [&model] { return model.connectedDeviceBattery(); },
         .notchGapWidth = [&model] { return model.compactNotchWidth(); },
         .notchInset = [&model] { return model.usesNotchAttachedShape() ? model.physicalNotchHeight() : 0.0; }},
        parent);
    connect(&model, &AppModel::transientActivityChanged, view, &PeekActivityView::followTransient);
    connect(&model, &AppModel::connectedDeviceBatteryChanged, view, &PeekActivityView::followBattery);
    return view;
}

QWidget* IslandRootView::buildContent(const ContentBranch& branch)
{
    switch (branch.kind) {
    case ContentBranch::Kind::compact: return compactContent(branch.accessory, host_);
    case ContentBranch::Kind::hover:
        if (branch.accessory == CompactAccessory::none) return new HoverIslandView(model_, host_);
        return new HandledContent(model_, compactContent(branch.accessory, nullptr), host_);
    case ContentBranch::Kind::peek: return peekView(model_, *flanks_, host_);
    case ContentBranch::Kind::expanded: {
        auto* expanded = new ExpandedIslandView(model_, scheduler_, host_);
        // A card laid out once crosses over as one picture until the island has settled around
        // it, as it grows in from the resting island.
        expanded->holdArrivingWhile([this] { return laidOutOnce() && motion_.isMoving(); });
        expanded->clipCrossingTo(outlineSeenBy(*expanded));
        return expanded;
    }
    }
    return new QWidget(host_);
}

QWidget* IslandRootView::compactContent(CompactAccessory accessory, QWidget* parent)
{
    const double gap = model_.compactNotchWidth();
    switch (accessory) {
    case CompactAccessory::none: return new CompactIslandView(model_, parent);
    case CompactAccessory::media:
        return new CompactMediaIslandView(model_.services().media(), model_.scheduler(), *flanks_, gap, parent);
    case CompactAccessory::calendarEvent:
        return new CompactMeetingIslandView(model_.services().calendar(), model_.settings(), model_.scheduler(),
                                            *flanks_, gap, joinMeeting, parent);
    case CompactAccessory::call:
        return new CompactCallIslandView(model_.services().callMonitor(), model_.scheduler(), *flanks_, gap, parent);
    case CompactAccessory::timer:
        return new CompactTimerIslandView(model_.services().focusTimer(), model_.settings(), model_.scheduler(),
                                          *flanks_, gap, parent);
    case CompactAccessory::privacy:
        return new CompactPrivacyIslandView(model_.services().privacy(), *flanks_, gap, parent);
    case CompactAccessory::capsLock: return new CompactCapsLockIslandView(model_.flashes(), *flanks_, gap, parent);
    case CompactAccessory::dnd: return new CompactDNDIslandView(model_.flashes(), *flanks_, gap, parent);
    case CompactAccessory::download:
        return new CompactDownloadIslandView(model_.services().downloads(), model_.settings(), model_.scheduler(),
                                             *flanks_, gap, parent);
    case CompactAccessory::locked:
        return new CompactLockedIslandView(model_.services().weather(), model_.settings(), *flanks_, gap, parent);
    case CompactAccessory::tray: return new CompactTrayIslandView(model_.flashes(), *flanks_, gap, parent);
    case CompactAccessory::notifications:
        return new CompactNotificationIslandView(model_.services().inbox(), model_.settings(), model_.scheduler(),
                                                 *flanks_, gap, parent);
    case CompactAccessory::updateAvailable: return new CompactUpdateIslandView(model_.flashes(), *flanks_, gap, parent);
    case CompactAccessory::upload:
        return new CompactUploadIslandView(model_.services().cloudShare(), model_.settings(), model_.scheduler(),
                                           *flanks_, gap, parent);
    case CompactAccessory::transcribe:
        return new CompactTranscribeIslandView(model_.services().transcription(), model_.scheduler(), *flanks_, gap,
                                               parent);
    case CompactAccessory::agent:
        return new CompactAgentIslandView(
            model_.services().frontmostApp(), model_.services().agentPermissions(), model_.settings(),
            model_.scheduler(), [this] { return model_.agents().backgroundApp(); }, *flanks_, gap, parent);
    case CompactAccessory::skin: {
        // A coding agent in front wears the agents' own chip.
        const auto makeAgentChip = [this](const FrontmostApp& app, const QString& fallback) {
            auto flanks = std::make_shared<AgentChipFlanks>(model_.scheduler(), model_.settings(),
                                                            model_.services().agentPermissions(), app, fallback);
            return SkinAgentChip{flanks->left(), flanks->metric(),
                                 [flanks](const std::optional<AgentStatus>& status) { flanks->show(status); }};
        };
        return new CompactSkinIslandView(model_.services().frontmostApp(), model_.services().browser(),
                                         model_.settings(), model_.scheduler(), *flanks_, gap, makeAgentChip, parent);
    }
    default: return new CompactAccessoryChip(model_, accessory, gap, parent);
    }
}

void IslandRootView::followOnboarding()
{
    const bool shown =
        model_.greetings().onboardingProgress().has_value() && OnboardingGlowView::compositorAvailable(*this);
    // It fades out and hides, and stays at hand, idle, for the next time.
    if (!shown) {
        if (glow_) glow_->fadeOut();
        return;
    }
    if (!glow_) {
        glow_ = new OnboardingGlowView(model_, this);
        glow_->stackUnder(surface_);
    }
    glow_->place(islandRect(), !model_.usesNotchAttachedShape());
    glow_->fadeIn();
}

void IslandRootView::followFrame()
{
    const QRectF island = islandRect();
    if (glow_) glow_->place(island, !model_.usesNotchAttachedShape());
    const bool riding = ridesStill();
    // Pointer and drops go to the island itself meanwhile, as they would beside a card that
    // shows only as a picture.
    host_->setAttribute(Qt::WA_TransparentForMouseEvents, riding);
    if (riding) {
        // Moved or reshaped, the host would be painted afresh, card and all: it stays as large as
        // the island gets, and the card clips itself.
        host_->setGeometry(host_->geometry() | island.toAlignedRect() |
                           motion_.targetRect(QRectF(rect())).toAlignedRect());
        host_->clearMask();
    } else {
        const QRect bounds = island.toAlignedRect();
        host_->setGeometry(bounds);
        // Content shows only inside the outline.
        const QPainterPath outline = motion_.silhouette().path(island.translated(-bounds.topLeft()));
        host_->setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
    }
    placeContent();
}

// Whether the card on show is still coming in as one picture (growing in, or crossing over from
// another card) inside an island on its way.
bool IslandRootView::ridesStill() const
{
    if (!laidOutOnce() || motion_.hasArrived()) return false;
    if (riding_ && !riding_->isFormed()) return true;
    const auto* expanded = qobject_cast<const ExpandedIslandView*>(content_.data());
    return expanded && expanded->isCrossing();
}

std::function<QPainterPath()> IslandRootView::outlineSeenBy(const QWidget& widget) const
{
    return [this, &widget] {
        return motion_.silhouette().path(islandRect()).translated(-QPointF(widget.mapTo(this, QPoint())));
    };
}

// Expanded cards are laid out once, but for the file drop card: its drop zones are hit where
// they are drawn, and they come into place with the island around them.
bool IslandRootView::laidOutOnce() const
{
    return branch_.kind == ContentBranch::Kind::expanded &&
           model_.presentation() != IslandPresentation::expanded(IslandActivity::fileDrop);
}

void IslandRootView::placeContent()
{
    const QRectF island = islandRect();
    const QRectF inHost = island.translated(-host_->geometry().topLeft());
    const ContentPadding padding =
        contentPadding(model_.presentation(), model_.compactAccessory(), model_.usesNotchAttachedShape());
    QRectF frame = inHost.adjusted(padding.horizontal, padding.vertical, -padding.horizontal, -padding.vertical);
    if (laidOutOnce()) {
        // An expanded card is laid out once, at the size the island is heading for, and rides on
        // the island's top centre while the outline clips it: the island growing around it
        // neither lays it out nor paints it again each frame, so its morph moves one picture.
        const QRectF target = motion_.targetRect(QRectF(rect())).translated(-host_->geometry().topLeft());
        frame = target.adjusted(padding.horizontal, padding.vertical, -padding.horizontal, -padding.vertical);
        frame.translate(inHost.center().x() - target.center().x(), inHost.top() - target.top());
        // Its size rounded on its own, so that moving never changes it by a pixel.
        if (content_) {
            content_->setGeometry(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
        }
    } else if (content_) {
        content_->setGeometry(frame.toRect());
    }
    if (moreMenu_) moreMenu_->setGeometry(ExpandedMoreMenu::frameOn(inHost, model_.usesNotchAttachedShape()).toRect());

    // Leaving content keeps its size and stays centred while the island changes around it.
    leaving_.removeAll(nullptr);
    for (const QPointer<QWidget>& widget : leaving_) {
        widget->move(qRound(inHost.center().x() - widget->width() / 2.0), widget->y());
    }
}

bool IslandRootView::event(QEvent* event)
{
    // Hover events reach this view wherever the pointer is over it, its content included.
    // They are taken here, so the pointer's coming and going repaints nothing.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        pointer_ = static_cast<QHoverEvent*>(event)->position();
        setPointerInside(isInsideIsland(*pointer_));
        return true;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        press_.reset();
        pointer_.reset();
        setPointerInside(false);
        return true;
    default: return QWidget::event(event);
    }
}

void IslandRootView::mousePressEvent(QMouseEvent* event)
{
    if (!isInsideIsland(event->position())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) press_ = event->position();
}

void IslandRootView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPointF> press = std::exchange(press_, std::nullopt);
    if (!press || event->button() != Qt::LeftButton || !isInsideIsland(event->position())) return;
    if ((event->position() - *press).manhattanLength() >= QApplication::startDragDistance()) return;
    tap();
}

void IslandRootView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isInsideIsland(event->pos())) {
        event->ignore();
        return;
    }
    QMenu* menu = createContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* IslandRootView::createContextMenu(QWidget* parent)
{
    std::vector<IslandMenuRow> rows =
        model_.hasPanelMenu() ? std::vector{IslandMenuRow::settings(), IslandMenuRow::divider(), IslandMenuRow::quit()}
                              : appMenuRows(model_.services().keysHeard());
    // An open island can always be closed from here, also where no click beside it is seen.
    if (!model_.presentation().isCompact())
        rows.insert(rows.begin(), {IslandMenuRow::collapse(), IslandMenuRow::divider()});
    return IslandMenu::create(rows, model_.settings(), model_.services().updates(), islandMenuActions(model_), parent);
}

void IslandRootView::setPointerInside(bool inside)
{
    if (inside == pointerInside_) return;
    pointerInside_ = inside;
    model_.setHovered(inside);
}

void IslandRootView::tap()
{
    const IslandPresentation presentation = model_.presentation();
    switch (tapAction(presentation)) {
    case TapAction::togglePinned: model_.togglePinned(); break;
    case TapAction::openAirDrop: model_.openAirDropActivity(); break;
    case TapAction::openNotifications: model_.openNotificationsActivity(); break;
    case TapAction::openFromPeek: model_.openFromPeek(*presentation.activity()); break;
    case TapAction::nothing: break;
    }
}

void IslandRootView::handleSwipe(TrackpadSwipeDirection direction, Qt::KeyboardModifiers modifiers)
{
    const SwipeContext context{model_.presentation(), model_.flashes().isInCaptureWindow(),
                               model_.canSwapCallChipForAmbient()};
    switch (swipeAction(direction, modifiers, context)) {
    case SwipeAction::captureWindowSwipeDown: model_.registerCaptureWindowSwipeDown(); break;
    case SwipeAction::callChipSwipeDown: model_.registerCallChipSwipeDown(); break;
    case SwipeAction::openFromSwipe: model_.openFromSwipe(); break;
    case SwipeAction::closeFromSwipe: model_.closeFromSwipe(); break;
    case SwipeAction::openTrayFromSwipe: model_.openTrayFromSwipe(); break;
    case SwipeAction::closeExpanded: model_.closeExpanded(); break;  // which also unpins
    case SwipeAction::nothing: break;
    }
}
