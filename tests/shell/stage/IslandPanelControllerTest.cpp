#include "shell/stage/IslandPanelController.h"

#include "shell/island/IslandPanel.h"
#include "shell/island/IslandPlacement.h"
#include "shell/island/IslandSurfaceView.h"
#include "shell/kit/EqualiserBars.h"
#include "calendar/CalendarService.h"
#include "media/MediaRemoteService.h"
#include "platform/PanelWindowSystem.h"
#include "platform/fakes/FakePanelWindowSystem.h"
#include "platform/PointerMonitor.h"
#include "platform/fakes/FakePointerMonitor.h"
#include "support/AppModelHarness.h"
#include "support/PassFrames.h"
#include "platform/fakes/FakeActiveWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Counts the paint events of a widget and everything inside it, by class.
class PaintsByClass final : public QObject {
public:
    explicit PaintsByClass(QWidget& root)
        : root_(root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsByClass() override { qApp->removeEventFilter(this); }
    std::map<std::string, int> counts;
    // What each class repainted, in its own coordinates.
    std::map<std::string, QRegion> regions;
    int total() const
    {
        int n = 0;
        for (const auto& [name, count] : counts) n += count;
        return n;
    }
    std::string summary() const
    {
        std::string text;
        for (const auto& [name, count] : counts) text += name + " x" + std::to_string(count) + " ";
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == &root_ || root_.isAncestorOf(static_cast<QWidget*>(watched)))) {
            ++counts[watched->metaObject()->className()];
            regions[watched->metaObject()->className()] += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QWidget& root_;
};

class IslandPanelControllerTest : public ::testing::Test {
protected:
    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }

    IslandPanelController& makeController(std::optional<QSizeF> notch = std::nullopt)
    {
        controller = std::make_unique<IslandPanelController>(h.model, h.scheduler, windowSystem, pointer, notch);
        return *controller;
    }

    void pass(double seconds) { passFrames(h, seconds); }

    // The island's rectangle inside the panel, where the model puts it.
    QRectF islandInPanel() const { return controller->motion().targetRect(QRectF(controller->panel().rect())); }

    AppModelHarness h;
    FakePanelWindowSystem windowSystem;
    FakePointerMonitor pointer;
    std::unique_ptr<IslandPanelController> controller;
};

}  // namespace

TEST_F(IslandPanelControllerTest, WithoutANotchTheIslandFloatsAtTheTopCentre)
{
    int metricsChanges = 0;
    QObject::connect(&h.model, &AppModel::notchMetricsChanged, [&] { ++metricsChanges; });
    IslandPanelController& c = makeController();

    EXPECT_FALSE(h.model.usesNotchAttachedShape());
    EXPECT_EQ(h.model.compactNotchWidth(), 214);
    EXPECT_EQ(h.model.physicalNotchHeight(), 38);
    EXPECT_EQ(metricsChanges, 0);  // the measurement equals the model's defaults: nothing published
    EXPECT_FALSE(c.isNotchedScreen());
    // The panel hangs from the top of its frame, centred in it, no larger than the island needs.
    const QRect frame = IslandPlacement::panelFrame(screen());
    EXPECT_TRUE(frame.contains(c.panel().geometry()));
    EXPECT_EQ(c.panel().geometry().top(), frame.top());
    EXPECT_EQ(c.panel().geometry().center().x(), frame.center().x());
    EXPECT_LT(c.panel().width(), 320);
    EXPECT_LT(c.panel().height(), 80);

    const QRectF island = c.currentIslandFrame();
    EXPECT_EQ(island.size(), QSizeF(214, 34));
    EXPECT_EQ(island.top(), screen().top() + 8);
    EXPECT_DOUBLE_EQ(island.center().x(), QRectF(screen()).center().x());
    EXPECT_EQ(windowSystem.preparedPanels, 1);
    EXPECT_EQ(windowSystem.onAllDesktops, true);
}

TEST_F(IslandPanelControllerTest, ASimulatedNotchAttachesTheIslandUntilFloatingIsForced)
{
    IslandPanelController& c = makeController(QSizeF(200, 32));
    EXPECT_TRUE(h.model.usesNotchAttachedShape());
    EXPECT_EQ(h.model.compactNotchWidth(), 204);
    EXPECT_EQ(h.model.physicalNotchHeight(), 34);
    EXPECT_TRUE(c.isNotchedScreen());
    EXPECT_EQ(c.currentIslandFrame().top(), screen().top());
    EXPECT_EQ(c.currentIslandFrame().width(), 204);

    int metricsChanges = 0;
    QObject::connect(&h.model, &AppModel::notchMetricsChanged, [&] { ++metricsChanges; });
    h.settings.setForceFloatingIsland(true);
    EXPECT_FALSE(h.model.usesNotchAttachedShape());
    EXPECT_FALSE(c.isNotchedScreen());
    EXPECT_EQ(h.model.compactNotchWidth(), 204);
    EXPECT_EQ(metricsChanges, 0);
    EXPECT_EQ(c.currentIslandFrame().top(), screen().top() + 8);
}

TEST_F(IslandPanelControllerTest, ThePanelTakesThePointerOnlyAroundTheIsland)
{
    makeController();
    ASSERT_FALSE(windowSystem.inputRegions.empty());
    const auto expectedRegion = [&] {
        return QRegion(IslandPlacement::hoverArea(islandInPanel()).toAlignedRect())
            .intersected(controller->panel().rect());
    };
    EXPECT_EQ(windowSystem.inputRegions.back(), expectedRegion());
    EXPECT_EQ(windowSystem.inputRegions.back().boundingRect().width(), 214 + 20);

    // The region follows the island at once, while the drawing is still growing.
    h.model.select(IslandActivity::home);
    EXPECT_EQ(islandInPanel().size(), QSizeF(470, 196));
    EXPECT_TRUE(controller->motion().isMoving());
    EXPECT_EQ(windowSystem.inputRegions.back(), expectedRegion());

    const std::size_t updates = windowSystem.inputRegions.size();
    pass(0.5);
    EXPECT_EQ(windowSystem.inputRegions.size(), updates);  // the animation itself sets nothing

    h.model.closeExpanded();
    EXPECT_EQ(windowSystem.inputRegions.back().boundingRect().width(), 214 + 20);
}

TEST_F(IslandPanelControllerTest, WithoutInputShapingThePanelIsCutDownToTheHitRegion)
{
    windowSystem.shapesInput = false;
    makeController();
    const QRegion mask = controller->panel().mask();
    EXPECT_TRUE(mask.contains(
        IslandPlacement::hoverArea(islandInPanel()).toAlignedRect().intersected(controller->panel().rect())));
    EXPECT_LT(mask.boundingRect().width(), IslandPlacement::panelWidth);
}

// A compositor would cast a shadow of the whole mostly transparent panel, and one that places it
// like a normal window would cover the top of the screen with it: only the island and where it
// takes the pointer stay mapped, following the island.
TEST_F(IslandPanelControllerTest, WithACompositorThePanelIsCutDownToTheIsland)
{
    makeController();
    const auto mapped = [&] { return controller->panel().mask().boundingRect(); };
    const QRect hover = IslandPlacement::hoverArea(islandInPanel()).toAlignedRect();
    EXPECT_TRUE(mapped().contains(hover.intersected(controller->panel().rect())));
    EXPECT_LT(mapped().width(), 300);
    EXPECT_LT(mapped().height(), 100);

    h.model.select(IslandActivity::home);
    // The window grows at once to hold the card it grows into, the island keeping its place.
    EXPECT_GE(controller->panel().width(), 470);
    EXPECT_DOUBLE_EQ(controller->panel().geometry().left() + islandInPanel().center().x(),
                     QRectF(screen()).center().x());
    pass(3);
    EXPECT_GE(mapped().width(), 470);
    h.model.closeExpanded();
    pass(0.05);
    // Shrinking, the island reaches beyond where it now takes the pointer, and stays whole.
    const QRectF shrinking = controller->motion().currentRect(QRectF(controller->panel().rect()));
    EXPECT_GT(shrinking.width(), hover.width());
    EXPECT_TRUE((QRegion(shrinking.adjusted(20, 0, -20, -20).toAlignedRect()) - controller->panel().mask()).isEmpty());
    pass(3);
    EXPECT_LT(mapped().width(), 300);
    EXPECT_LT(controller->panel().width(), 320) << "and shrinks back once the island rests";
}

TEST_F(IslandPanelControllerTest, WithoutACompositorOnlyTheDrawnIslandShows)
{
    windowSystem.compositor = false;
    makeController();
    const auto drawnBounds = [&] { return controller->panel().mask().boundingRect(); };
    EXPECT_TRUE(islandInPanel().toAlignedRect().contains(drawnBounds()));
    EXPECT_GT(drawnBounds().width(), 200);

    h.model.select(IslandActivity::home);
    pass(0.05);
    const int growing = drawnBounds().width();
    EXPECT_GT(growing, 214);
    EXPECT_LT(growing, 470);  // the cut follows the drawing, not the target
    pass(3);
    EXPECT_NEAR(drawnBounds().width(), 470, 1);
}

TEST_F(IslandPanelControllerTest, AnIslandLeftAloneDoesNoWork)
{
    makeController();
    controller->show();
    h.scheduler.runPending();
    pass(2);  // the first content forms in
    PaintCounter paints(*controller->panel().contentView());

    pass(10);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
    EXPECT_FALSE(controller->motion().isMoving());
}

TEST_F(IslandPanelControllerTest, APlayingTrackRepaintsItsBarsAlone)
{
    makeController();
    h.model.start();
    controller->show();
    h.scheduler.runPending();
    MediaState playing;
    playing.title = "Song";
    playing.playbackRate = 1;
    h.model.services().media().setState(playing);
    pass(3);  // the island settles on the track
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::media);
    const auto bars = controller->panel().findChildren<EqualiserBars*>();
    ASSERT_EQ(bars.size(), 1);
    ASSERT_TRUE(bars.front()->isAnimating());

    PaintsByClass paints(controller->panel());
    pass(1);
    // Each frame repaints the bars' own pixels: nothing under them, nothing beside them.
    EXPECT_GE(paints.counts["EqualiserBars"], 25);
    EXPECT_EQ(paints.total(), paints.counts["EqualiserBars"]) << paints.summary();
    EXPECT_EQ(paints.regions["EqualiserBars"], QRegion(bars.front()->rect())) << "only the bars' own pixels";

    bars.front()->hide();
    EXPECT_FALSE(bars.front()->isAnimating());
    bars.front()->show();
    ASSERT_TRUE(bars.front()->isAnimating());

    // Opened, the island covers the compact row: its bars stop ticking.
    const QPointer<EqualiserBars> shown = bars.front();
    h.model.select(IslandActivity::home);
    pass(2);
    EXPECT_TRUE(!shown || !shown->isAnimating());
}

// A meeting's countdown changes each second without changing its size: the count repaints
// its own label, not the translucent chain under it.
TEST_F(IslandPanelControllerTest, AMeetingCountdownRepaintsItsLabelAlone)
{
    makeController();
    h.model.start();
    controller->show();
    h.scheduler.runPending();
    CalendarEventItem meeting;
    meeting.id = "review";
    meeting.title = "Review";
    meeting.startDate = h.scheduler.clock().wallNow().addSecs(600);
    meeting.endDate = meeting.startDate.addSecs(1800);
    meeting.meetingURL = QUrl("https://meet.example.com/abc");
    h.settings.setCalendarEnabled(true);
    h.model.services().calendar().setEvents({meeting});
    pass(3);  // the chip settles
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::calendarEvent);

    PaintsByClass paints(controller->panel());
    pass(3);
    EXPECT_GE(paints.counts["IslandLabel"], 2);
    EXPECT_EQ(paints.total(), paints.counts["IslandLabel"]) << paints.summary();
}

TEST_F(IslandPanelControllerTest, APresentationChangeAnimatesAndThenStopsTicking)
{
    makeController();
    controller->show();
    h.scheduler.runPending();
    pass(2);  // the first content forms in
    PaintCounter paints(*controller->panel().contentView());
    const std::size_t idleTasks = h.scheduler.pendingCount();

    h.model.select(IslandActivity::home);
    EXPECT_TRUE(controller->motion().isMoving());
    EXPECT_GT(h.scheduler.pendingCount(), idleTasks);  // the frame tick
    pass(0.1);
    const QSizeF midway = controller->motion().current().size;
    EXPECT_GT(midway.width(), 214);
    EXPECT_GT(paints.count, 2);

    pass(3);
    EXPECT_FALSE(controller->motion().isMoving());
    EXPECT_EQ(controller->motion().current(), controller->motion().target());
    EXPECT_EQ(h.scheduler.pendingCount(), idleTasks + 1);  // the home board's clock, read each second

    passToNextMinute(h);
    const int settled = paints.count;
    pass(5);
    EXPECT_EQ(paints.count, settled);
}

TEST_F(IslandPanelControllerTest, LockingRaisesThePanelAndOrdersItFront)
{
    IslandPanelController& c = makeController();
    h.scheduler.runPending();  // the first lock value orders the panel front
    EXPECT_TRUE(c.panel().isVisible());
    EXPECT_EQ(c.panel().level(), IslandPanel::Level::aboveMenuBar);

    c.panel().hide();
    h.model.setScreenLocked(true);
    h.scheduler.runPending();
    EXPECT_EQ(c.panel().level(), IslandPanel::Level::lockScreen);
    EXPECT_TRUE(c.panel().isVisible());

    h.model.setScreenLocked(false);
    h.scheduler.runPending();
    EXPECT_EQ(c.panel().level(), IslandPanel::Level::aboveMenuBar);
}

TEST_F(IslandPanelControllerTest, OnlyTheNotificationListAndTheTrayMayTakeTheKeyboard)
{
    IslandPanelController& c = makeController();
    EXPECT_FALSE(c.panel().allowsKeyFocus());
    EXPECT_TRUE(c.panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    h.model.select(IslandActivity::shelf);
    EXPECT_TRUE(c.panel().allowsKeyFocus());
    EXPECT_FALSE(c.panel().windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    const int releases = windowSystem.focusReleases;
    h.model.select(IslandActivity::home);
    EXPECT_FALSE(c.panel().allowsKeyFocus());
    EXPECT_TRUE(c.panel().windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(windowSystem.focusReleases, releases + 1);
}

// Where presses beside the island are not seen, an open card is closed by Escape and by the
// keyboard focus leaving the app once it was clicked; focus that goes to one of the app's own
// windows (a menu, the settings) leaves it open.
TEST_F(IslandPanelControllerTest, WithoutPressesAnOpenCardClosesByEscapeAndByFocusLeaving)
{
    pointer.presses = false;
    IslandPanelController& c = makeController();
    c.show();
    EXPECT_FALSE(c.panel().allowsKeyFocus());
    h.model.select(IslandActivity::home);
    EXPECT_TRUE(c.panel().allowsKeyFocus()) << "any open card may take the keyboard";
    QTest::keyClick(&c.panel(), Qt::Key_Escape);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    EXPECT_FALSE(c.panel().allowsKeyFocus());

    QTest::keyClick(&c.panel(), Qt::Key_Escape);  // at rest it changes nothing
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());

    h.model.select(IslandActivity::home);
    c.panel().windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == c.panel().windowHandle(); }));
    QWindow own;
    emit qGuiApp->focusWindowChanged(&own);
    EXPECT_TRUE(h.model.presentation().isExpanded()) << "focus stays in the app";
    emit qGuiApp->focusWindowChanged(c.panel().windowHandle());
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
}

// Qt tells of the focus leaving up to 400 ms after it left. A loss that the last card's closing
// handed back reaches the next card late, and one the panel has made good is old news: neither
// is a click beside the open card.
TEST_F(IslandPanelControllerTest, WithoutPressesAFocusLossToldLateClosesOnlyACardThatStillLacksTheKeyboard)
{
    pointer.presses = false;
    IslandPanelController& c = makeController();
    c.show();
    QWindow* const panel = c.panel().windowHandle();
    h.model.select(IslandActivity::home);
    emit qGuiApp->focusWindowChanged(panel);
    QTest::keyClick(&c.panel(), Qt::Key_Escape);
    ASSERT_TRUE(h.model.presentation().isCompact());

    h.model.select(IslandActivity::home);  // opened again before Qt told of the loss
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(h.model.presentation().isExpanded()) << "the loss was the last card's";

    emit qGuiApp->focusWindowChanged(panel);
    windowSystem.holdsFocus = true;  // focus left and came back before Qt told
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(h.model.presentation().isExpanded());

    emit qGuiApp->focusWindowChanged(panel);
    windowSystem.holdsFocus = false;
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(h.model.presentation().isCompact());
}

// A click that opens a card there asks for the keyboard; a card that opens by itself does not.
TEST_F(IslandPanelControllerTest, WithoutPressesAClickThatOpensACardAsksForTheKeyboard)
{
    pointer.presses = false;
    IslandPanelController& c = makeController();
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.panel()));
    QWindow* const panel = c.panel().windowHandle();
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &elsewhere; }));

    h.model.select(IslandActivity::home);  // opened by itself
    h.scheduler.runPending();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere);
    EXPECT_TRUE(windowSystem.keyFocusClickTimes.empty());

    h.model.closeExpanded();
    h.model.select(IslandActivity::home);  // as the click's press opens it, then its release
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(4242);
    QCoreApplication::sendEvent(panel, &release);
    h.scheduler.runPending();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == panel; }));
    // The window system is asked for the keyboard as for the click, by its time stamp.
    EXPECT_EQ(windowSystem.keyFocusClickTimes, std::vector<std::uint64_t>{4242});

    // Neither a right click on the card (its menu holds the keyboard) nor a click that closes it
    // asks again.
    QMouseEvent rightRelease(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::RightButton,
                             Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &rightRelease);
    h.scheduler.runPending();
    h.model.closeExpanded();
    QCoreApplication::sendEvent(panel, &release);
    h.scheduler.runPending();
    EXPECT_EQ(windowSystem.keyFocusClickTimes, std::vector<std::uint64_t>{4242});
}

TEST_F(IslandPanelControllerTest, WithPressesSeenOnlyTheTypingCardsTakeTheKeyboardAndFocusCloseNothing)
{
    IslandPanelController& c = makeController();
    h.model.select(IslandActivity::home);
    EXPECT_FALSE(c.panel().allowsKeyFocus());
    emit qGuiApp->focusWindowChanged(c.panel().windowHandle());
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(h.model.presentation().isExpanded()) << "a press elsewhere closes it";
    QTest::keyClick(&c.panel(), Qt::Key_Escape);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
}

// sway and Weston place the panel themselves: it keeps its full size, so that a rule placing it
// holds, and takes the pointer only around the island.
TEST_F(IslandPanelControllerTest, APanelTheWindowManagerPlacesKeepsOneSize)
{
    windowSystem.placesItself = true;
    IslandPanelController& c = makeController();
    const QRect full = IslandPlacement::panelFrame(screen());
    EXPECT_EQ(c.panel().geometry(), full);
    h.model.select(IslandActivity::home);
    pass(1);
    EXPECT_EQ(c.panel().geometry(), full);
    EXPECT_EQ(windowSystem.inputRegions.back(), QRegion(IslandPlacement::hoverArea(islandInPanel()).toAlignedRect()));
    h.model.closeExpanded();
    pass(1);
    EXPECT_EQ(c.panel().geometry(), full);
    EXPECT_EQ(windowSystem.inputRegions.back().boundingRect().width(), 214 + 20);
}

// Some compositors (wlroots' XWayland) show a window's whole buffer whatever its shape: what the
// card drew must be painted over while the cut still holds it, not only cut away, else the
// card's last pictures stay on the screen under the resting island.
TEST_F(IslandPanelControllerTest, WhatLeavesTheCutIsPaintedOverBeforeItLeaves)
{
    windowSystem.placesItself = true;
    IslandPanelController& c = makeController();
    h.model.select(IslandActivity::home);
    pass(3);
    const QRegion open = c.panel().mask();
    PaintsByClass paints(c.panel());
    h.model.closeExpanded();
    pass(3);
    const QRegion left = open - c.panel().mask();
    ASSERT_FALSE(left.isEmpty());
    EXPECT_EQ(left - paints.regions["IslandSurfaceView"], QRegion());
}

// The island's size may change while a view is being built (a peek measures its sides as it is
// made): the window paints what leaves its cut on the next turn, never inside that change, where
// the paint would render the half-made view and lay out its children.
TEST_F(IslandPanelControllerTest, ACutThatShrinksPaintsNothingInsideTheChangeThatAskedForIt)
{
    windowSystem.placesItself = true;
    IslandPanelController& c = makeController();
    h.model.select(IslandActivity::home);
    pass(3);
    IslandPanel& panel = c.panel();
    const QRegion open = panel.mask();
    const QRegion resting(open.boundingRect().center().x() - 50, 0, 100, 30);
    PaintsByClass paints(panel);
    panel.setDrawnRegion(resting);
    panel.setHitRegion(resting);
    EXPECT_EQ(paints.total(), 0) << paints.summary();
    EXPECT_EQ(panel.mask(), open);  // still whole until what leaves is painted over

    QCoreApplication::processEvents();
    EXPECT_EQ(panel.mask(), resting);
    EXPECT_EQ(open - resting - paints.regions["IslandSurfaceView"], QRegion());
}

TEST_F(IslandPanelControllerTest, ShowOnAllSpacesFollowsTheSetting)
{
    makeController();
    h.settings.setShowOnAllSpaces(false);
    EXPECT_EQ(windowSystem.onAllDesktops, false);
    h.settings.setShowOnAllSpaces(true);
    EXPECT_EQ(windowSystem.onAllDesktops, true);

    // Asked again once the panel is shown (a window manager may put a new window on the current
    // desktop only), and each time it is shown again.
    windowSystem.onAllDesktops.reset();
    controller->show();
    EXPECT_EQ(windowSystem.onAllDesktops, true);
    EXPECT_EQ(windowSystem.shows, 1);
    controller->show();
    EXPECT_EQ(windowSystem.shows, 1) << "already shown";
    controller->panel().hide();
    controller->show();
    EXPECT_EQ(windowSystem.shows, 2);
}

TEST_F(IslandPanelControllerTest, AClickBesideTheOpenIslandClosesIt)
{
    IslandPanelController& c = makeController();
    struct Row {
        const char* name;
        std::function<void()> open;
        double outside;  // how far left of the island the click is
        bool closes;
    };
    const Row rows[] = {
        {"compact, far away", [] {}, 200, false},
        {"peek, 5 outside", [&] { h.model.openFromPeek(IslandActivity::volume); }, 5, true},
        {"card, 3 outside", [&] { h.model.select(IslandActivity::home); }, 3, false},
        {"card, 5 outside", [&] { h.model.select(IslandActivity::home); }, 5, true},
        {"card, inside", [&] { h.model.select(IslandActivity::home); }, -20, false},
    };
    for (const Row& row : rows) {
        h.model.closeExpanded();
        row.open();
        const IslandPresentation before = h.model.presentation();
        const QRectF island = c.currentIslandFrame();
        pointer.press(QPointF(island.left() - row.outside, island.center().y()));
        EXPECT_EQ(h.model.presentation(), row.closes ? IslandPresentation::compact() : before) << row.name;
    }
}

TEST_F(IslandPanelControllerTest, PressesThatBelongToAPopUpMenuLeaveTheIslandOpen)
{
    IslandPanelController& c = makeController();
    h.model.select(IslandActivity::home);
    const QPointF beside(c.currentIslandFrame().left() - 100, 10);

    // While a menu is open, every press is the menu's.
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QApplication::activePopupWidget());
    pointer.press(beside, 100);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    // The press that closed it may reach us after the menu is gone: its time gives it away.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(-50, -50), QPointF(-50, -50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    press.setTimestamp(200);
    QApplication::sendEvent(&menu, &press);
    menu.close();
    ASSERT_FALSE(QApplication::activePopupWidget());
    pointer.press(beside, 200);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    pointer.press(beside, 300);
    EXPECT_TRUE(h.model.presentation().isCompact());
}

// The press of a click on one of this app's own windows reaches Qt and the desktop's pointer
// monitor apart. When the desktop reports it only after the click acted, it is no click beside
// what the click opened: "Continue" on the last setup step starts the celebration's hello, and
// the press that came with it leaves the hello on screen.
TEST_F(IslandPanelControllerTest, APressReportedAfterItsClickActedLeavesWhatTheClickOpened)
{
    IslandPanelController& c = makeController();
    h.model.start();
    h.model.greetings().setOnboardingProgress(0.8);
    h.model.greetings().presentOnboardingHello();
    const IslandPresentation hello = IslandPresentation::peek(IslandActivity::home);
    ASSERT_EQ(h.model.presentation(), hello);

    QWidget window;  // the setup window, below the island
    window.setGeometry(c.currentIslandFrame().toRect().translated(0, 200));
    QPushButton continueButton(QStringLiteral("Continue"), &window);
    QObject::connect(&continueButton, &QPushButton::clicked, [&] { h.model.greetings().celebrateOnboardingSetup(); });
    window.show();
    const QPointF onButton = continueButton.mapToGlobal(continueButton.rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(continueButton.rect().center()), onButton, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(500);
        QApplication::sendEvent(&continueButton, &event);
    }
    ASSERT_TRUE(h.model.greetings().isCelebrating());
    const std::optional<TransientActivity> celebration = h.model.transientActivity();
    ASSERT_TRUE(celebration);

    pointer.press(onButton, 500);
    h.advance(1.0);
    EXPECT_EQ(h.model.presentation(), hello) << "the celebration's hello stays";
    EXPECT_EQ(h.model.transientActivity(), celebration);

    // A later press beside it closes it as any other.
    pointer.press(onButton, 900);
    EXPECT_TRUE(h.model.presentation().isCompact());
}

TEST_F(IslandPanelControllerTest, AFileDragNearTheTopCentreOpensTheDropCardBeforeItArrives)
{
    makeController();
    const QRectF zone = IslandPlacement::fileDragZone(QRectF(screen()));
    const IslandPresentation card = IslandPresentation::expanded(IslandActivity::fileDrop);
    int opens = 0;
    IslandPresentation last = h.model.presentation();
    QObject::connect(&h.model, &AppModel::presentationChanged, [&] {
        opens += h.model.presentation() == card && last != card;
        last = h.model.presentation();
    });

    pointer.dragFilesTo(QPointF(zone.left() - 1, 100));
    EXPECT_EQ(opens, 0);
    pointer.dragFilesTo(QPointF(zone.left() + 1, 100));
    pointer.dragFilesTo(QPointF(zone.center().x(), zone.bottom() - 1));
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(h.model.isPinnedOpen());

    // Out of the zone: the card goes after its short delay, unless the drag comes back first.
    pointer.dragFilesTo(QPointF(zone.center().x(), zone.bottom() + 1));
    h.advance(0.3);
    pointer.dragFilesTo(QPointF(zone.center().x(), zone.bottom() - 1));
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), card);
    EXPECT_EQ(opens, 1);

    // Released inside the zone with nothing dropped on the island: the card goes too.
    pointer.release();
    h.advance(1);
    EXPECT_TRUE(h.model.presentation().isCompact());

    // A release after the drag left the zone changes nothing more.
    pointer.dragFilesTo(QPointF(zone.center().x(), 50));
    pointer.dragFilesTo(QPointF(zone.center().x(), 500));
    h.advance(1);
    h.model.select(IslandActivity::home);
    pointer.release();
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
}

// Drags of files are watched over the zone at the top centre, but not where the island's window
// takes them itself, which grows as the card opens; nowhere while the panel is off the screen.
TEST_F(IslandPanelControllerTest, FileDragsAreWatchedAroundTheIslandWhileThePanelShows)
{
    IslandPanelController& c = makeController();
    c.show();
    pass(1);
    const QRect zone = IslandPlacement::fileDragZone(QRectF(screen())).toAlignedRect();
    const QPoint inTheCard(zone.center().x(), zone.top() + 150);
    const QRegion& watched = pointer.fileDragArea;
    EXPECT_TRUE(watched.contains(zone.topLeft()));
    EXPECT_TRUE(watched.contains(zone.bottomRight()));
    EXPECT_TRUE(watched.contains(inTheCard));
    EXPECT_FALSE(watched.contains(c.currentIslandFrame().center().toPoint()));
    EXPECT_FALSE(watched.contains(zone.bottomLeft() + QPoint(0, 1)));
    EXPECT_FALSE(watched.contains(zone.topLeft() - QPoint(1, 0)));

    h.model.drops().beginDrag();
    pass(1);
    EXPECT_FALSE(watched.contains(inTheCard));
    EXPECT_TRUE(watched.contains(zone.bottomRight()));

    h.settings.setHideInFullscreen(true);
    h.activeWindow.setCovers(true);
    EXPECT_TRUE(watched.isEmpty());
    h.activeWindow.setCovers(false);
    EXPECT_TRUE(watched.contains(zone.bottomRight()));
}

// Files the pointer's watch took where the island grew under a drag held still are a drop on the
// island there; beside its outline they are nobody's.
TEST_F(IslandPanelControllerTest, FilesDroppedWhereTheIslandGrewWaitOnTheCard)
{
    IslandPanelController& c = makeController();
    c.show();
    const QUrl report = QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
    h.model.drops().beginDrag();
    pass(1);
    const QRectF card = c.currentIslandFrame();
    pointer.dropFiles(QPointF(card.left() - 5, card.center().y()), {report});
    h.advance(1);
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());
    pointer.dropFiles(QPointF(card.center().x(), card.top() + 20), {report});
    h.advance(1);
    EXPECT_EQ(h.model.drops().pendingURLs(), QList<QUrl>{report});
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::fileDrop));
}

TEST_F(IslandPanelControllerTest, HideInFullScreenFollowsTheFrontWindowOnlyWhileOn)
{
    IslandPanelController& c = makeController();
    h.scheduler.runPending();
    FakeActiveWindow& front = h.activeWindow;
    const std::size_t pending = h.scheduler.pendingCount();

    // Off: the window in front is never asked about and the panel stays.
    front.setCovers(true);
    EXPECT_EQ(front.coverageQueries, 0);
    EXPECT_TRUE(c.panel().isVisible());

    // On: the setting takes effect at once, then the panel follows each report.
    h.settings.setHideInFullscreen(true);
    EXPECT_FALSE(c.panel().isVisible());
    front.setCovers(false);
    EXPECT_TRUE(c.panel().isVisible());
    EXPECT_EQ(c.panel().windowOpacity(), 1.0);
    front.setCovers(true);
    EXPECT_FALSE(c.panel().isVisible());
    c.show();
    EXPECT_FALSE(c.panel().isVisible());

    // Switching it off brings the panel back without asking.
    const int queries = front.coverageQueries;
    h.settings.setHideInFullscreen(false);
    EXPECT_TRUE(c.panel().isVisible());
    front.setCovers(true);
    EXPECT_EQ(front.coverageQueries, queries);
    EXPECT_EQ(h.scheduler.pendingCount(), pending);  // nothing polls
}

// sway draws none of the windows it manages over a full-screen window, only those it does not
// manage: with "Hide in full screen" off the panel is left unmanaged while a window in front is
// in full screen. Filling the screen is not enough (sway's lone tiled window does), and window
// managers that stack the panel by its kind are never asked.
TEST_F(IslandPanelControllerTest, WhereTheWindowManagerPlacesThePanelItIsUnmanagedOverAFullScreenWindow)
{
    const auto unmanaged = [](IslandPanelController& c) {
        return c.panel().windowFlags().testFlag(Qt::BypassWindowManagerHint);
    };
    {
        IslandPanelController& c = makeController();
        h.activeWindow.setFullScreen(true);
        EXPECT_FALSE(unmanaged(c));
        h.activeWindow.setFullScreen(false);
    }
    controller.reset();
    windowSystem.placesItself = true;
    IslandPanelController& c = makeController();
    c.show();
    h.activeWindow.setCovers(true);
    EXPECT_FALSE(unmanaged(c));
    h.activeWindow.setFullScreen(true);
    EXPECT_TRUE(unmanaged(c));
    EXPECT_TRUE(c.panel().isVisible());
    h.activeWindow.setFullScreen(false);
    EXPECT_FALSE(unmanaged(c));
    EXPECT_TRUE(c.panel().isVisible());

    // On, the panel goes under the window, managed, and is taken off the screen; a window that
    // only fills the screen, as a lone tiled one does, leaves it there.
    h.activeWindow.setFullScreen(true);
    h.settings.setHideInFullscreen(true);
    EXPECT_FALSE(unmanaged(c));
    EXPECT_FALSE(c.panel().isVisible());
    h.activeWindow.setFullScreen(false);
    EXPECT_TRUE(c.panel().isVisible());
}

// A panel shown and at once hidden again can be left mapped by a window manager that had not yet
// mapped it when the hide came (GNOME Shell's did), and a later show then never reaches the
// screen: started over a full-screen window, the panel is not put up even for a moment, nor by
// a lock change.
TEST_F(IslandPanelControllerTest, StartedOverAFullScreenWindowThePanelStaysOffUntilTheWindowLeaves)
{
    h.settings.setHideInFullscreen(true);
    h.activeWindow.setCovers(true);
    IslandPanelController& c = makeController();
    c.show();
    h.scheduler.runPending();
    h.model.setScreenLocked(true);
    h.scheduler.runPending();
    h.model.setScreenLocked(false);
    h.scheduler.runPending();
    EXPECT_EQ(windowSystem.shows, 0);
    EXPECT_FALSE(c.panel().isVisible());

    h.activeWindow.setCovers(false);
    EXPECT_TRUE(c.panel().isVisible());
    EXPECT_EQ(windowSystem.shows, 1);
}

TEST_F(IslandPanelControllerTest, AWorkspaceSwitchHidesTheNotchedPanelLeftBehindUntilItSettles)
{
    const struct {
        const char* name;
        bool notched;
        bool onAllDesktops;
        bool hides;
    } cases[] = {
        {"notched, on one desktop", true, false, true},
        {"notched, on every desktop", true, true, false},
        {"floating, on one desktop", false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        h.settings.setShowOnAllSpaces(k.onAllDesktops);
        IslandPanelController& c = makeController(k.notched ? std::optional(QSizeF(200, 32)) : std::nullopt);
        h.scheduler.runPending();
        const std::size_t pending = h.scheduler.pendingCount();

        // A burst of switches shows the panel again 80 ms after the last one.
        h.activeWindow.switchDesktop();
        EXPECT_EQ(c.isHiddenForSpaceChange(), k.hides);
        EXPECT_EQ(c.panel().windowOpacity(), k.hides ? 0.0 : 1.0);
        h.advance(0.05);
        h.activeWindow.switchDesktop();
        h.advance(0.079);
        EXPECT_EQ(c.isHiddenForSpaceChange(), k.hides);
        h.advance(0.002);
        EXPECT_FALSE(c.isHiddenForSpaceChange());
        EXPECT_EQ(c.panel().windowOpacity(), 1.0);
        EXPECT_TRUE(c.panel().isVisible());
        EXPECT_LE(h.scheduler.pendingCount(), pending);  // a settled switch leaves nothing scheduled
    }
}

TEST_F(IslandPanelControllerTest, SwitchesThatNeverSettleShowThePanelAfterTheFallback)
{
    h.settings.setShowOnAllSpaces(false);
    IslandPanelController& c = makeController(QSizeF(200, 32));
    h.scheduler.runPending();
    for (int i = 0; i < 24; ++i) {
        h.activeWindow.switchDesktop();
        h.advance(0.05);
    }
    h.advance(0.01);
    // 1.2 s after the hide: shown, though the last switch has not settled yet.
    EXPECT_FALSE(c.isHiddenForSpaceChange());
    EXPECT_EQ(c.panel().windowOpacity(), 1.0);
}

TEST_F(IslandPanelControllerTest, ASettledSwitchOverAFullScreenWindowRestoresAlphaButStaysOut)
{
    h.settings.setShowOnAllSpaces(false);
    IslandPanelController& c = makeController(QSizeF(200, 32));
    h.scheduler.runPending();
    h.activeWindow.switchDesktop();
    h.settings.setHideInFullscreen(true);
    h.activeWindow.setCovers(true);
    EXPECT_FALSE(c.panel().isVisible());
    h.advance(0.1);
    EXPECT_FALSE(c.isHiddenForSpaceChange());
    EXPECT_EQ(c.panel().windowOpacity(), 1.0);
    EXPECT_FALSE(c.panel().isVisible());

    // Leaving full screen while a switch hide is pending restores both at once.
    h.activeWindow.switchDesktop();
    h.activeWindow.setCovers(false);
    EXPECT_TRUE(c.panel().isVisible());
    EXPECT_FALSE(c.isHiddenForSpaceChange());
    EXPECT_EQ(c.panel().windowOpacity(), 1.0);
}
