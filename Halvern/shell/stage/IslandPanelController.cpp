#include "shell/stage/IslandPanelController.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/Observe.h"
#include "shell/island/IslandPanel.h"
#include "shell/stage/IslandRootView.h"
#include "shell/island/OwnWindowPresses.h"
#include "shell/island/PopupPressWatch.h"
#include "platform/ActiveWindow.h"
#include "platform/DesktopPressWindow.h"
#include "platform/PanelWindowSystem.h"
#include "platform/PointerMonitor.h"

#include <IslandCore/IslandLayout.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcIslandPanel, "com.ardwent.halvern.panel")

using island::IslandPresentation;

namespace {

constexpr const char* kSimulatedNotchVariable = "LUMEVA_SIMULATED_NOTCH";
// A burst of workspace switches settles this long after the last one.
constexpr double kSpaceQuietPeriod = 0.08;
// A hide that no switch follows (a gesture given up) ends after this long.
constexpr double kReshowFallbackDelay = 1.2;

}  // namespace

IslandPanelController::IslandPanelController(AppModel& model, Scheduler& scheduler)
    : IslandPanelController(
          model, scheduler,
          Desktop{.ownedWindowSystem = PanelWindowSystem::create(), .ownedPointer = PointerMonitor::create()},
          simulatedNotchFromEnvironment())
{
}

IslandPanelController::IslandPanelController(AppModel& model, Scheduler& scheduler, PanelWindowSystem& windowSystem,
                                             PointerMonitor& pointer, std::optional<QSizeF> simulatedNotch)
    : IslandPanelController(model, scheduler, Desktop{.windowSystem = &windowSystem, .pointer = &pointer},
                            simulatedNotch)
{
}

IslandPanelController::IslandPanelController(AppModel& model, Scheduler& scheduler, Desktop desktop,
                                             std::optional<QSizeF> simulatedNotch)
    : model_(model)
    , scheduler_(scheduler)
    , desktop_(std::move(desktop))
    , windowSystem_(desktop_.windowSystem ? *desktop_.windowSystem : *desktop_.ownedWindowSystem)
    , pointer_(desktop_.pointer ? *desktop_.pointer : *desktop_.ownedPointer)
    , simulatedNotch_(simulatedNotch)
    , motion_(model, scheduler)
    , panel_(std::make_unique<IslandPanel>(windowSystem_))
    , desktopPresses_(DesktopPressWindow::create())
    , popups_(new PopupPressWatch(this))
    , ownPresses_(new OwnWindowPresses(this))
{
    connect(&model_, &AppModel::presentationChanged, ownPresses_, &OwnWindowPresses::islandChanged);
    connect(&model_, &AppModel::transientActivityChanged, ownPresses_, &OwnWindowPresses::islandChanged);
    pickScreen();
    panel_->setOnAllDesktops(model_.settings().showOnAllSpaces());
    panel_->setStaysOverFullScreen(!model_.settings().hideInFullscreen());
    panel_->setContentView(new IslandRootView(model_, motion_, scheduler_));
    observe();
    positionPanel();
}

IslandPanelController::~IslandPanelController()
{
    // The panel goes first and hides as it goes, by then no island of its own.
    panel_->removeEventFilter(this);
}

std::optional<QSizeF> IslandPanelController::simulatedNotchFromEnvironment()
{
    if (!qEnvironmentVariableIsSet(kSimulatedNotchVariable)) return std::nullopt;
    const QString text = qEnvironmentVariable(kSimulatedNotchVariable);
    const std::optional<QSizeF> notch = IslandPlacement::parseSimulatedNotch(text);
    if (!notch) {
        qCWarning(lcIslandPanel) << kSimulatedNotchVariable
                                 << "must be WIDTHxHEIGHT (at most 600x100), for example 200x32; ignored";
    }
    return notch;
}

void IslandPanelController::observe()
{
    AppSettings& settings = model_.settings();
    ::observe(
        &model_, &AppModel::presentationChanged, [this] { return model_.presentation(); }, this, scheduler_,
        Delivery{.dropRepeats = true, .deliverCurrent = true, .runLater = false},
        [this](const IslandPresentation& presentation) { applyKeyFocus(presentation); });
    // A tray opened by a key had no click to give it the keyboard. Where a click beside the island
    // is not seen, it takes the keyboard as a clicked card does, so that Escape and a click
    // elsewhere close it too.
    connect(&model_, &AppModel::trayOpenedByHotKey, this, [this] {
        if (!pointer_.seesPresses()) takeKeyboardForCard(0);
    });
    ::observe(
        &settings, &AppSettings::forceFloatingIslandChanged, [&settings] { return settings.forceFloatingIsland(); },
        this, scheduler_, Delivery::changesNow(), [this](bool) { positionPanel(); });
    ::observe(
        &settings, &AppSettings::showOnAllSpacesChanged, [&settings] { return settings.showOnAllSpaces(); }, this,
        scheduler_, Delivery::changesNow(), [this](bool all) { panel_->setOnAllDesktops(all); });
    // Each lock change raises the panel (higher while locked) and orders it front, the first
    // one included, unless it is hidden over a full-screen window: shown there it would be hidden
    // again at once, and a window manager that had not mapped it yet when the hide came may leave
    // it mapped behind the app's back (GNOME Shell did), where no later show reaches the screen.
    ::observe(
        &model_, &AppModel::isScreenLockedChanged, [this] { return model_.isScreenLocked(); }, this, scheduler_,
        Delivery::currentAndChangesLater(),
        [this](bool locked) {
            panel_->setLevel(locked ? IslandPanel::Level::lockScreen : IslandPanel::Level::aboveMenuBar);
            show();
        });

    const auto screensChanged = [this] {
        pickScreen();
        positionPanel();
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);

    // The panel grows at once to hold where the island goes, and shrinks to it once it is there.
    connect(&motion_, &IslandMotion::targetChanged, this, [this] {
        fitPanel(true);
        updateHitRegion();
    });
    connect(&motion_, &IslandMotion::frameChanged, this, [this] {
        const QRectF full(QPointF(0, 0), QSizeF(fullFrame_.size()));
        if (motion_.currentRect(full) == motion_.targetRect(full)) fitPanel(false);
        updateDrawnRegion();
    });

    connect(&pointer_, &PointerMonitor::pressed, this, &IslandPanelController::handlePotentialOutsideClick);
    connect(desktopPresses_.get(), &DesktopPressWindow::pressed, this,
            &IslandPanelController::handlePotentialOutsideClick);
    panel_->installEventFilter(this);
    panel_->windowHandle()->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &IslandPanelController::handleFocusWindowChange);
    connect(&pointer_, &PointerMonitor::fileDragMoved, this, &IslandPanelController::trackFileDrag);
    connect(&pointer_, &PointerMonitor::fileDragReleased, this, &IslandPanelController::endTrackedFileDrag);
    connect(&pointer_, &PointerMonitor::filesDropped, this, &IslandPanelController::takeDroppedFiles);
    // Presses elsewhere and drags are watched once the app runs, after the island's first frame.
    if (model_.isRunning()) {
        pointer_.start();
    } else {
        connect(&model_, &AppModel::isRunningChanged, this, [this](bool running) {
            if (running) pointer_.start();
        });
    }

    ::observe(
        &settings, &AppSettings::hideInFullscreenChanged, [&settings] { return settings.hideInFullscreen(); }, this,
        scheduler_, Delivery::changesNow(),
        [this](bool hide) {
            // Off, the island is never taken off the screen: it stays over a full-screen window,
            // where the window manager allows. On, it goes under one, also one the window system
            // cannot tell of (a Wayland window), and is taken off for one it can.
            panel_->setStaysOverFullScreen(!hide);
            updateFullscreenVisibility();
            updateUnmanagedOverFullscreen();
        });
    if (ActiveWindow* front = model_.activeWindow()) {
        // The window system reports what may change the answer; nothing is polled.
        connect(front, &ActiveWindow::coverageMayHaveChanged, this, [this] {
            if (model_.settings().hideInFullscreen()) updateFullscreenVisibility();
            updateUnmanagedOverFullscreen();
        });
        connect(front, &ActiveWindow::currentDesktopChanged, this, &IslandPanelController::handleDesktopSwitch);
    }
}

void IslandPanelController::show()
{
    if (hidesForFullscreen()) return;
    panel_->orderFront();
}

bool IslandPanelController::hidesForFullscreen() const
{
    if (!model_.settings().hideInFullscreen()) return false;
    ActiveWindow* front = model_.activeWindow();
    if (!front) return false;
    // A window manager that places windows itself tiles them: a lone window fills the screen
    // without being in full screen.
    return keepsFullFrame_ ? front->frontWindowIsFullScreen() : front->frontWindowCoversAScreen();
}

void IslandPanelController::updateFullscreenVisibility()
{
    if (hidesForFullscreen()) {
        panel_->hide();
        return;
    }
    if (panel_->isVisible()) return;
    panel_->orderFront();
    restoreAlphaBackstop();
}

void IslandPanelController::updateUnmanagedOverFullscreen()
{
    ActiveWindow* front = model_.activeWindow();
    panel_->setUnmanaged(keepsFullFrame_ && !model_.settings().hideInFullscreen() && front &&
                         front->frontWindowIsFullScreen());
}

void IslandPanelController::restoreAlphaBackstop()
{
    if (isHiddenForSpaceChange_) {
        isHiddenForSpaceChange_ = false;
        reshowFallback_.cancel();
    }
    if (panel_->windowOpacity() < 1.0) panel_->setWindowOpacity(1.0);
}

void IslandPanelController::handleDesktopSwitch()
{
    // A panel on every desktop never leaves the one shown.
    if (!model_.settings().showOnAllSpaces()) hideForSpaceChange();
    // Only a hidden panel waits to be shown again; switches keep the wait going.
    if (isHiddenForSpaceChange_)
        spaceSettle_ = scheduler_.after(kSpaceQuietPeriod, [this] { reshowAfterSpaceChange(); });
}

void IslandPanelController::hideForSpaceChange()
{
    if (!isNotchedScreen() || isHiddenForSpaceChange_) return;
    isHiddenForSpaceChange_ = true;
    panel_->setWindowOpacity(0.0);
    reshowFallback_ = scheduler_.after(kReshowFallbackDelay, [this] { reshowAfterSpaceChange(); });
}

void IslandPanelController::reshowAfterSpaceChange()
{
    if (!isHiddenForSpaceChange_) return;
    isHiddenForSpaceChange_ = false;
    reshowFallback_.cancel();
    positionPanel();
    if (!hidesForFullscreen()) panel_->orderFront();
    panel_->setWindowOpacity(1.0);
}

void IslandPanelController::pickScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().constFirst();
    if (screen == screen_) return;
    disconnect(screenGeometry_);
    disconnect(screenUsableArea_);
    screen_ = screen;
    if (!screen) return;
    screenGeometry_ = connect(screen, &QScreen::geometryChanged, this, [this] { positionPanel(); });
    // The usable area changes as bars come, go or resize (X11: _NET_WORKAREA, which Qt follows).
    screenUsableArea_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] { positionPanel(); });
}

QScreen* IslandPanelController::chosenScreen() const
{
    if (screen_) return screen_;
    if (QScreen* primary = QGuiApplication::primaryScreen()) return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.constFirst();
}

NotchMeasurement IslandPanelController::measure(const QScreen& screen) const
{
    // X11 screens report no notch; a simulated one stands in for it.
    const ScreenTopArea area =
        simulatedNotch_ ? ScreenTopArea::withNotch(QRectF(screen.geometry()), *simulatedNotch_) : ScreenTopArea{};
    return IslandPlacement::measure(area, model_.settings().forceFloatingIsland());
}

bool IslandPanelController::isNotchedScreen() const
{
    const QScreen* screen = chosenScreen();
    return screen && measure(*screen).attached;
}

void IslandPanelController::positionPanel()
{
    const QScreen* screen = chosenScreen();
    if (!screen) return;
    const NotchMeasurement notch = measure(*screen);
    if (model_.compactNotchWidth() != notch.compactWidth || model_.physicalNotchHeight() != notch.notchHeight) {
        model_.setNotchMetrics(notch.compactWidth, notch.notchHeight);
    }
    if (model_.usesNotchAttachedShape() != notch.attached) model_.setUsesNotchAttachedShape(notch.attached);

    // Below a bar along the screen's top (GNOME's, a KDE or Xfce panel), which the desktop draws
    // over the windows it manages, the island hangs from the bar. The panel reserves no strip of
    // its own: a maximized window's title under the island is what a notch does.
    hangingArea_ = IslandPlacement::hangingArea(screen->geometry(), screen->availableGeometry(), notch.attached);
    motion_.setBelowBar(hangingArea_.top() > screen->geometry().top());
    const QRect frame = IslandPlacement::panelFrame(hangingArea_);
    fullFrame_ = frame;
    keepsFullFrame_ = windowSystem_.placesPanelItself();
    panel_->setGeometry(frame);
    panel_->refreshCompositing();
    fitPanel(false);
    updateHitRegion();
    updateDrawnRegion();
    applyDesktopPresses();
    updateUnmanagedOverFullscreen();
}

void IslandPanelController::fitPanel(bool keepCurrent)
{
    if (fullFrame_.isEmpty() || keepsFullFrame_) return;
    const QRectF full(QPointF(0, 0), QSizeF(fullFrame_.size()));
    // Where the island takes the pointer; what is drawn around it (glass's soft shadow, the
    // welcome glow) is added from the view below.
    const auto reach = [](const QRectF& island) { return IslandPlacement::hoverArea(island); };
    QRectF needed = reach(motion_.targetRect(full));
    const QPoint offset = panel_->geometry().topLeft() - fullFrame_.topLeft();
    if (keepCurrent)
        needed |= reach(motion_.currentRect(full)) | QRectF(panel_->geometry().translated(-fullFrame_.topLeft()));
    // The welcome glow below the island; a view not yet shown has not laid itself out.
    if (const auto* root = qobject_cast<const IslandRootView*>(panel_->contentView()); root && root->isVisible())
        needed |= QRectF(root->paintedExtent().translated(offset));
    // Centred on the frame's centre, so the island keeps its place on the screen.
    const int centre = fullFrame_.width() / 2;
    const int half = std::clamp(int(std::ceil(std::max(centre - needed.left(), needed.right() - centre))), 1, centre);
    const int height = std::clamp(int(std::ceil(needed.bottom())), 1, fullFrame_.height());
    const QRect frame(fullFrame_.left() + centre - half, fullFrame_.top(), 2 * half, height);
    if (frame == panel_->geometry()) return;
    panel_->setGeometry(frame);
    updateHitRegion();
    updateDrawnRegion();
}

QRectF IslandPanelController::currentIslandFrame() const
{
    const QScreen* screen = chosenScreen();
    if (!screen) return {};
    return motion_.targetRect(QRectF(hangingArea_.isEmpty() ? screen->geometry() : hangingArea_));
}

void IslandPanelController::applyKeyFocus(const IslandPresentation& presentation)
{
    // Where presses beside the island are not seen (a Wayland session), an open card takes the
    // keyboard once clicked, so that Escape reaches it and a click elsewhere is told by the
    // focus going.
    const bool closesByFocus = !pointer_.seesPresses() && presentation.isExpanded();
    panel_->setAllowsKeyFocus(takesKeyboard(presentation) || closesByFocus);
    if (!presentation.isExpanded()) cardHadKeyboard_ = false;
    applyDesktopPresses();
}

void IslandPanelController::applyDesktopPresses()
{
    const QScreen* screen = chosenScreen();
    if (!screen || pointer_.seesPresses() || keepsFullFrame_ || !panel_->hasCompositor() ||
        !model_.presentation().isExpanded()) {
        desktopPresses_->withdraw();
        return;
    }
    desktopPresses_->spread(screen->virtualGeometry());
}

void IslandPanelController::takeKeyboardForCard(std::uint64_t time)
{
    QPointer<IslandPanel> panel(panel_.get());
    scheduler_.later([this, panel, time] {
        if (!panel || !model_.presentation().isExpanded()) return;
        cardHadKeyboard_ = true;
        panel->takeKeyFocus(time);
    });
}

bool IslandPanelController::eventFilter(QObject* watched, QEvent* event)
{
    // Shown, hidden or placed by the window manager, the island takes drags elsewhere.
    if (watched == panel_.get() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move))
        updateFileDragArea();
    // Where presses beside the island are not seen, a click that opens a card also asks for the
    // keyboard: the window refused focus while it rested, so the click itself gave it none, and
    // without it neither Escape nor a click elsewhere would reach the card. A card that opens by
    // itself leaves the keyboard where it is.
    if (watched == panel_->windowHandle() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !pointer_.seesPresses()) {
        takeKeyboardForCard(static_cast<QMouseEvent*>(event)->timestamp());
    }
    // Escape closes an open island; a text field that wants it has taken it first.
    if (watched == panel_.get() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !model_.presentation().isCompact()) {
        model_.closeExpanded();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void IslandPanelController::handleFocusWindowChange(QWindow* focus)
{
    QWindow* const panel = panel_->windowHandle();
    const bool hadFocus = std::exchange(panelHadFocus_, focus == panel);
    if (focus == panel && model_.presentation().isExpanded()) cardHadKeyboard_ = true;
    // Only focus that leaves the app is a click elsewhere: the island's own menus and windows
    // take it too.
    if (!hadFocus || focus || pointer_.seesPresses() || model_.presentation().isCompact()) return;
    // Qt tells of focus leaving a while after it left, in case it comes back. A loss from before
    // this card had the keyboard (the last card's, handed back as it closed) is no click beside
    // this one, nor is one the panel has since made good.
    if (!cardHadKeyboard_ || panel_->holdsKeyFocus()) return;
    model_.closeExpanded();
}

void IslandPanelController::updateHitRegion()
{
    const QRectF island = motion_.targetRect(QRectF(panel_->rect()));
    panel_->setHitRegion(QRegion(IslandPlacement::hoverArea(island).toAlignedRect()).intersected(panel_->rect()));
    updateFileDragArea();
}

void IslandPanelController::updateFileDragArea()
{
    const QScreen* screen = chosenScreen();
    if (!screen || !panel_->isVisible()) {
        pointer_.setFileDragArea({}, {});
        return;
    }
    pointer_.setFileDragArea(IslandPlacement::fileDragZone(QRectF(screen->geometry())).toAlignedRect(),
                             panel_->hitRegion().translated(panel_->geometry().topLeft()));
}

void IslandPanelController::takeDroppedFiles(QPointF position, const QList<QUrl>& files)
{
    if (auto* root = qobject_cast<IslandRootView*>(panel_->contentView()))
        root->takeDrop(root->mapFromGlobal(position), files);
}

void IslandPanelController::updateDrawnRegion()
{
    // With a compositor, what is drawn around the island shows too, blended with what lies
    // beneath (its soft shadow, the welcome glow), and its painted extent holds the island. A
    // view not yet shown has not laid itself out.
    if (const auto* root = qobject_cast<const IslandRootView*>(panel_->contentView());
        panel_->hasCompositor() && root && root->isVisible()) {
        panel_->setDrawnRegion(root->paintedExtent().intersected(panel_->rect()));
        return;
    }
    const QPainterPath outline = motion_.silhouette().path(motion_.currentRect(QRectF(panel_->rect())));
    panel_->setDrawnRegion(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill).intersected(panel_->rect()));
}

void IslandPanelController::handlePotentialOutsideClick(QPointF position, quint32 time)
{
    if (model_.presentation().isCompact()) return;
    // Clicks on a pop-up menu of the island, or made while one is open, are the menu's.
    if (popups_->tookPress(time)) return;
    // A click on one of this app's windows that has already opened something is no click beside it.
    if (ownPresses_->islandChangedSince(time)) return;
    if (IslandPlacement::clickArea(currentIslandFrame()).contains(position)) return;
    model_.closeExpanded();
}

void IslandPanelController::trackFileDrag(QPointF position)
{
    const QScreen* screen = chosenScreen();
    if (!screen) return;
    const bool inside = IslandPlacement::fileDragZone(QRectF(screen->geometry())).contains(position);
    if (inside == fileDragNearby_) return;
    fileDragNearby_ = inside;
    if (inside) {
        model_.drops().beginDrag();
    } else {
        model_.drops().endDrag();
    }
}

void IslandPanelController::endTrackedFileDrag()
{
    // Dropped or not. A drop on the island arrives just after the release and keeps the card
    // open with its files.
    if (!std::exchange(fileDragNearby_, false)) return;
    model_.drops().endDrag();
}
