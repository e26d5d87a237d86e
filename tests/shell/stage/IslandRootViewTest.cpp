#include "shell/stage/IslandRootView.h"

#include "calendar/CalendarService.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "tray/CloudShareService.h"
#include "tray/TrayStore.h"
#include "shell/calendar/CompactMeetingIslandView.h"
#include "shell/island/CompactIslandViews.h"
#include "shell/stage/ExpandedIslandView.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandTheme.h"
#include "shell/island/IslandMotion.h"
#include "shell/IslandPixels.h"
#include "shell/kit/MorphIn.h"
#include "shell/kit/SoftBlur.h"
#include "shell/island/OnboardingGlow.h"
#include "shell/KitRendering.h"
#include "shell/PaintCounter.h"
#include "shell/peek/PeekActivityView.h"
#include "shell/skins/BrowserExpandedView.h"
#include "shell/tray/TrayActivityView.h"
#include "shell/tray/TrayCard.h"
#include "shell/tray/TrayCarousel.h"
#include "shell/island/SwipeTrackingView.h"
#include "shell/status/CompactAccessoryViews.h"
#include "support/AppModelHarness.h"
#include "support/ShownRoot.h"
#include "support/PassFrames.h"
#include "skins/FrontmostAppMonitor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QMenu>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

using island::IslandActivity;
using island::IslandPresentation;
using island::TrackpadSwipeDirection;

namespace {

class IslandRootViewTest : public ::testing::Test {
protected:
    IslandRootViewTest() { h.settings.setSoundDuration(30); }

    IslandRootView& makeRoot(bool attached)
    {
        h.model.setUsesNotchAttachedShape(attached);
        showRoot(h, motion, root);
        settle();
        return *root;
    }

    void pass(double seconds) { passFrames(h, seconds); }
    void settle() { pass(2); }

    // A settled island to open a card from: the resting island, or the open home card.
    void startFrom(bool openCard)
    {
        h.model.closeExpanded();
        settle();
        if (openCard) {
            h.model.select(IslandActivity::home);
            settle();
        }
    }

    // `count` copied texts in the tray, a minute apart, the newest first.
    void fillTrayWithNotes(int count)
    {
        QList<TrayItem> items;
        for (int i = 0; i < count; ++i) {
            TrayItem item;
            item.id = QUuid::createUuid();
            item.kind = TrayItemKind::text;
            item.text = QStringLiteral("Clipped note number %1").arg(i);
            item.capturedAt = h.scheduler.clock().wallNow().addSecs(-60 * i);
            items.append(item);
        }
        h.model.services().shelf().setItems(items);
    }

    QWindow* window() const { return root->windowHandle(); }
    QPoint islandCentre() const { return root->islandRect().center().toPoint(); }

    void useCamera(bool on)
    {
        h.useCaptureDevices(on, false);
        h.model.refreshCompactAccessory();
    }
    void volumeKey(double level) { h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, level, false); }
    void calendarPeek()
    {
        h.model.presentTransient({.kind = IslandActivity::calendar,
                                  .title = "Design review",
                                  .subtitle = "In 5 minutes",
                                  .value = 0.5,
                                  .symbol = "clock.fill",
                                  .force = true,
                                  .duration = 30});
    }

    // A scroll as the window system hands it to the window of `window`, at `at` in its
    // coordinates, with a timestamp in seconds.
    static void scroll(QWidget& window, QPointF at, QPoint angleDelta, double time,
                       Qt::KeyboardModifiers modifiers = {},
                       const QPointingDevice* device = QPointingDevice::primaryPointingDevice())
    {
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false, Qt::MouseEventNotSynthesized, device);
        event.setTimestamp(quint64(time * 1000));
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }

    // Reports its scrolls in angles only, 120 for 15 points of travel.
    const QPointingDevice touchpad{"touchpad",
                                   4711,
                                   QInputDevice::DeviceType::TouchPad,
                                   QPointingDevice::PointerType::Finger,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Scroll,
                                   2,
                                   0};
    AppModelHarness h;
    std::unique_ptr<IslandMotion> motion;
    std::unique_ptr<IslandRootView> root;
};

template <typename View>
bool shows(const IslandRootView& root)
{
    return dynamic_cast<View*>(root.content()) != nullptr;
}

}  // namespace

TEST_F(IslandRootViewTest, DrawsTheModelsIslandInEveryPresentationAndNothingOutsideIt)
{
    struct Step {
        const char* name;
        std::function<void()> enter;
        std::function<bool(const IslandRootView&)> content;
    };
    const Step steps[] = {
        {"compact", [] {}, shows<CompactIslandView>},
        {"camera in use", [&] { useCamera(true); }, shows<CompactPrivacyIslandView>},
        {"volume peek", [&] { volumeKey(0.62); }, shows<PeekActivityView>},
        {"card peek", [&] { calendarPeek(); }, shows<PeekActivityView>},
        {"expanded", [&] { h.model.select(IslandActivity::home); }, shows<ExpandedIslandView>},
    };
    for (const bool attached : {false, true}) {
        makeRoot(attached);
        for (const Step& step : steps) {
            const std::string name = std::string(step.name) + (attached ? ", attached" : ", floating");
            step.enter();
            settle();
            EXPECT_TRUE(step.content(*root)) << name;

            const island::IslandDimensions size = h.model.islandDimensions();
            const QRectF island = root->islandRect();
            EXPECT_EQ(island.size(), QSizeF(size.width, size.height)) << name;
            EXPECT_EQ(island.top(), attached ? 0 : 8) << name;

            const QImage image = rendered(*root);
            // Nothing outside the island; the body down its middle and across it, edge to edge.
            EXPECT_TRUE(island.adjusted(-1, -1, 1, 1).contains(paintedBox(image))) << name;
            const QRect column = paintedBox(image, QRect(int(island.center().x()), 0, 1, root->height()), 255);
            EXPECT_EQ(column.top(), island.top()) << name;
            EXPECT_EQ(column.bottom() + 1, island.bottom()) << name;
            const QRect row = paintedBox(image, QRect(0, int(island.center().y()), root->width(), 1), 255);
            const double shoulder = attached ? motion->silhouette().topShoulder : 0;
            EXPECT_NEAR(row.left(), island.left() + shoulder, 1) << name;
            EXPECT_NEAR(row.right() + 1, island.right() - shoulder, 1) << name;
        }
        h.model.closeExpanded();
        useCamera(false);
    }
}

TEST_F(IslandRootViewTest, NewContentMorphsInOnlyForANewBranchOrAccessory)
{
    makeRoot(false);
    const QPointer<QWidget> resting = root->content();
    h.model.flashCapsLock(true);
    ASSERT_TRUE(shows<CompactCapsLockIslandView>(*root));
    EXPECT_NE(root->content()->graphicsEffect(), nullptr);  // growing in
    ASSERT_TRUE(resting);
    EXPECT_NE(resting->graphicsEffect(), nullptr);  // shrinking away
    pass(0.2);
    EXPECT_FALSE(resting);  // gone once it has shrunk away
    settle();
    EXPECT_EQ(root->content()->graphicsEffect(), nullptr);

    volumeKey(0.3);
    const QPointer<QWidget> peek = root->content();
    settle();
    volumeKey(0.4);  // the same peek, extended
    calendarPeek();  // another activity's peek
    EXPECT_EQ(root->content(), peek);
    EXPECT_EQ(peek->graphicsEffect(), nullptr);  // formed, and it stays formed
    ASSERT_TRUE(static_cast<PeekActivityView*>(peek.data())->shown());
    EXPECT_EQ(static_cast<PeekActivityView*>(peek.data())->shown()->kind, IslandActivity::calendar);
}

// The skin's card is taller than the browser's rows: they stand in its middle, the room left
// shared above and below them, not all left as black under the last row.
TEST_F(IslandRootViewTest, TheBrowsersRowsStandInTheMiddleOfItsCard)
{
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "floating");
        makeRoot(attached);
        h.model.services().frontmostApp().start();
        h.activeWindow.activate(WindowIdentity{"Google-chrome", "google-chrome", 4242}, "Plan - Google Chrome", 77);
        h.model.select(IslandActivity::skin);
        settle();
        const auto* browser = root->findChild<BrowserExpandedView*>();
        ASSERT_TRUE(browser && browser->isVisible());
        const QRect rows = browser->childrenRect();
        ASSERT_GT(browser->height() - rows.height(), 20) << "the card has room to share";
        EXPECT_NEAR(rows.top(), browser->height() - rows.bottom() - 1, 1);
        h.model.closeExpanded();
        settle();
    }
}

TEST_F(IslandRootViewTest, TheIslandFollowsAnExtraHeightThatChangesInPlace)
{
    makeRoot(false);
    h.model.select(IslandActivity::upload);
    settle();
    EXPECT_EQ(root->islandRect().height(), 136);
    h.model.services().cloudShare().setPhase(CloudShareService::Phase::completed("https://example.com/f/1"));
    settle();
    EXPECT_EQ(root->islandRect().height(), 136 + 120);
}

TEST_F(IslandRootViewTest, ANewNotchSizeTakesEffectAtOnce)
{
    makeRoot(true);
    h.model.setNotchMetrics(240, 38);
    EXPECT_FALSE(motion->isMoving());
    EXPECT_EQ(root->islandRect().width(), 240);
    EXPECT_EQ(root->content()->parentWidget()->geometry(), root->islandRect().toAlignedRect());  // where it shows
    EXPECT_EQ(root->content()->width(), 240 - 2 * 10);
}

TEST_F(IslandRootViewTest, TheCardPeekKeepsItsTransientWhileTheIslandShrinksBack)
{
    makeRoot(false);
    calendarPeek();
    auto* peek = static_cast<PeekActivityView*>(root->content());
    h.model.closeExpanded();  // ends the peek: the model clears its transient
    ASSERT_FALSE(h.model.transientActivity());
    ASSERT_TRUE(peek->shown());
    EXPECT_EQ(peek->shown()->title, "Design review");
}

TEST_F(IslandRootViewTest, ATapInsideTheOutlineReachesTheModel)
{
    makeRoot(false);
    // Outside the outline (still inside the panel) nothing happens.
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());

    QTest::mouseClick(window(), Qt::LeftButton, {}, islandCentre());
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
    EXPECT_TRUE(h.model.isPinnedOpen());
    settle();

    QTest::mouseClick(window(), Qt::LeftButton, {}, islandCentre());  // a tap on a card does nothing
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    h.model.closeExpanded();
    volumeKey(0.5);
    settle();
    QTest::mouseClick(window(), Qt::LeftButton, {}, islandCentre());  // opens what the peek shows
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::system));
}

TEST_F(IslandRootViewTest, ThePointerHoversTheIslandOnlyInsideItsOutline)
{
    makeRoot(false);
    const QRectF island = root->islandRect();
    QTest::mouseMove(window(), islandCentre());
    EXPECT_TRUE(h.model.isHovered());
    QTest::mouseMove(window(), QPoint(int(island.left()) - 4, int(island.center().y())));
    EXPECT_FALSE(h.model.isHovered());
    QTest::mouseMove(window(), islandCentre());
    EXPECT_TRUE(h.model.isHovered());
    settle();
    PaintCounter paints(*root);  // moving about the hovered island repaints nothing
    QTest::mouseMove(window(), islandCentre() + QPoint(20, 3));
    QTest::mouseMove(window(), islandCentre() - QPoint(20, 3));
    EXPECT_EQ(paints.count, 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(root.get(), &leave);
    EXPECT_FALSE(h.model.isHovered());
}

TEST_F(IslandRootViewTest, AnIslandThatShrinksAwayFromAStillPointerIsNoLongerHovered)
{
    makeRoot(false);
    h.model.select(IslandActivity::home);
    settle();
    // The pointer rests on the card, below where the resting island will be.
    const QRectF card = root->islandRect();
    QTest::mouseMove(window(), QPoint(int(card.center().x()), int(card.bottom()) - 20));
    ASSERT_TRUE(h.model.isHovered());
    h.model.closeExpanded();
    settle();
    EXPECT_FALSE(h.model.isHovered());
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact()) << "no pull handle beside the pointer";

    // A pointer still over where the island rests keeps it hovered.
    const QPoint resting = islandCentre();
    QTest::mouseMove(window(), resting);
    h.model.select(IslandActivity::home);
    settle();
    QTest::mouseMove(window(), resting + QPoint(1, 0));
    h.model.closeExpanded();
    settle();
    EXPECT_TRUE(h.model.isHovered());
}

// A pointer come to rest on the edge of the meeting chip hovers it and stays: the chip that comes
// with the hover changes the island's width by nothing on its way in.
TEST_F(IslandRootViewTest, APointerOnTheEdgeOfAChipHoversItAndStays)
{
    makeRoot(false);
    CalendarEventItem meeting;
    meeting.id = "review";
    meeting.title = "Review";
    meeting.startDate = h.scheduler.clock().wallNow().addSecs(-120);
    meeting.endDate = meeting.startDate.addSecs(1800);
    meeting.meetingURL = QUrl("https://meet.example.com/abc");
    h.settings.setCalendarEnabled(true);
    h.model.services().calendar().setEvents({meeting});
    h.model.refreshCompactAccessory();
    settle();
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::calendarEvent);
    const QRectF island = root->islandRect();
    QTest::mouseMove(window(), QPoint(int(island.left()) + 3, int(island.bottom()) - 6));
    settle();
    EXPECT_TRUE(h.model.isHovered());
    EXPECT_EQ(h.model.presentation(), IslandPresentation::hover());
    EXPECT_EQ(root->findChildren<CompactMeetingIslandView*>().size(), 1) << "none left behind";
}

// What the island shows may change while its content is being built (a chip measured as it comes
// widens the island, and the pointer on its edge may fall outside): the change follows the build,
// and no content is built inside another and left behind.
TEST_F(IslandRootViewTest, AChangeWhileContentIsBuiltFollowsTheBuild)
{
    makeRoot(false);
    QTest::mouseMove(window(), islandCentre());
    settle();
    ASSERT_EQ(h.model.presentation(), IslandPresentation::hover());

    // The pointer leaves as the privacy chip coming in reports its sides for the first time.
    QMetaObject::Connection leaving;
    leaving = QObject::connect(&h.model, &AppModel::measuredFlanksChanged, [&] {
        QObject::disconnect(leaving);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(root.get(), &leave);
    });
    useCamera(true);
    settle();
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::privacy);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    EXPECT_EQ(root->findChildren<CompactPrivacyIslandView*>().size(), 1) << "none left behind";
}

// A new desktop accent rebuilds the content in its colour; one that comes while content is being
// built waits for that build instead of building a second content inside it, whose first would be
// left behind on the island (and the content it replaces deleted under its own morph).
TEST_F(IslandRootViewTest, AnAccentChangedWhileContentIsBuiltRecoloursItAfterwards)
{
    makeRoot(false);
    settle();
    QMetaObject::Connection recolour;
    recolour = QObject::connect(&h.model, &AppModel::measuredFlanksChanged, [&] {
        QObject::disconnect(recolour);
        emit h.model.accentColorChanged(QColor(0x20, 0xa0, 0x40));
    });
    useCamera(true);
    settle();
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::privacy);
    EXPECT_EQ(root->findChildren<CompactPrivacyIslandView*>().size(), 1) << "none left behind";
    EXPECT_EQ(IslandTheme::accent(), QColor(0x20, 0xa0, 0x40));
    IslandTheme::useDesktopAccent(std::nullopt);
}

TEST_F(IslandRootViewTest, TheContextMenuOpensSettingsWithoutAPageAndQuits)
{
    makeRoot(false);
    h.model.setHasPanelMenu(true);  // the app's other commands are in the panel's menu
    std::vector<std::optional<QString>> opened;
    h.model.openSettings = [&](std::optional<QString> page) { opened.push_back(page); };
    std::unique_ptr<QMenu> menu(root->createContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Settings\u2026"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Quit Lumeva");
    EXPECT_FALSE(actions[0]->icon().isNull());

    actions[0]->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::nullopt);
}

TEST_F(IslandRootViewTest, TheContextMenuHintsOnlyKeysHeardFromEveryWindow)
{
    // Under Wayland without KDE's shortcut service the app hears only the keys typed into
    // XWayland's windows: a key heard from some windows only is not hinted.
    makeRoot(false);
    const struct {
        bool chordHeard, hotKeyHeard;
        const char *tray, *transcribe;
    } cases[] = {
        {true, true, "Open Tray\tCtrl+Alt", "Toggle Transcribe\tAlt+Super+M"},
        {false, false, "Open Tray", "Toggle Transcribe"},
        {true, false, "Open Tray\tCtrl+Alt", "Toggle Transcribe"},
    };
    for (const auto& c : cases) {
        h.modifierKeys.everyWindow = c.chordHeard;
        h.hotKeyGrab.everyWindow = c.hotKeyHeard;
        std::unique_ptr<QMenu> menu(root->createContextMenu(nullptr));
        QStringList texts;
        for (const QAction* action : menu->actions()) texts << action->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.tray))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.transcribe))) << texts.join(u'|').toStdString();
    }
}

TEST_F(IslandRootViewTest, TheContextMenuOfAnOpenIslandCollapsesIt)
{
    makeRoot(false);
    const auto firstText = [&] {
        std::unique_ptr<QMenu> menu(root->createContextMenu(nullptr));
        return menu->actions().constFirst()->text();
    };
    EXPECT_NE(firstText(), "Collapse") << "nothing to collapse at rest";

    for (const bool panelMenu : {false, true}) {
        h.model.setHasPanelMenu(panelMenu);
        h.model.togglePinned();
        ASSERT_TRUE(h.model.presentation().isExpanded());
        std::unique_ptr<QMenu> menu(root->createContextMenu(nullptr));
        const QList<QAction*> actions = menu->actions();
        ASSERT_GE(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), "Collapse") << panelMenu;
        EXPECT_TRUE(actions[1]->isSeparator());
        actions[0]->trigger();
        EXPECT_EQ(h.model.presentation(), IslandPresentation::compact()) << panelMenu;
        EXPECT_FALSE(h.model.isPinnedOpen());
    }
}

TEST_F(IslandRootViewTest, SwipesOpenAndCloseTheIsland)
{
    makeRoot(false);
    const auto up = TrackpadSwipeDirection::up, down = TrackpadSwipeDirection::down;
    root->handleSwipe(down, Qt::ShiftModifier);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());

    root->handleSwipe(down, Qt::NoModifier);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
    EXPECT_TRUE(h.model.isPinnedOpen());
    root->handleSwipe(up, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(h.model.presentation().isExpanded());
    root->handleSwipe(up, Qt::ControlModifier);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    EXPECT_FALSE(h.model.isPinnedOpen());

    root->handleSwipe(down, Qt::NoModifier);
    root->handleSwipe(up, Qt::NoModifier);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    EXPECT_FALSE(h.model.isPinnedOpen());
}

// Counts the scroll events a widget gets.
class WheelCounter final : public QObject {
public:
    explicit WheelCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Wheel;
        return false;
    }
    int count = 0;
};

TEST_F(IslandRootViewTest, TheWheelAndTheTouchpadSwipeOverTheIslandAndItsMargin)
{
    makeRoot(false);
    const QRectF island = root->islandRect();
    const QPointF leftEdge(island.left(), island.center().y());
    // The view under the pointer (here the root itself, beside the island's content) still
    // gets each scroll, the one that makes a swipe included.
    WheelCounter received(*root);
    scroll(*root, leftEdge - QPointF(4, 0), {0, -120}, 1);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    scroll(*root, leftEdge - QPointF(2, 0), {0, -120}, 2);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
    EXPECT_EQ(received.count, 2);
    settle();

    scroll(*root, islandCentre(), {0, 120}, 3);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    settle();

    // 12 points a step: a wheel would need 0.9 of a notch for each.
    scroll(*root, islandCentre(), {0, -96}, 4, {}, &touchpad);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    scroll(*root, islandCentre(), {0, -96}, 4.016, {}, &touchpad);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
    h.model.closeExpanded();
    settle();

    // The numeric pad's state does not spoil the Control chord.
    scroll(*root, islandCentre(), {0, -120}, 5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
}

TEST_F(IslandRootViewTest, SwipesAreWatchedInTheOneWindowThatHoldsTheIsland)
{
    makeRoot(false);
    EXPECT_EQ(root->swipeTracking().watchedWindow(), window());
    QWidget panel;
    panel.resize(800, 500);
    panel.show();
    for (int round = 0; round < 2; ++round) {  // in, out and in again
        root->setParent(&panel);
        root->move(10, 40);
        root->show();
        ASSERT_EQ(root->swipeTracking().watchedWindow(), panel.windowHandle());
        root->setParent(nullptr);
        root->show();
        ASSERT_EQ(root->swipeTracking().watchedWindow(), window());
        root->setParent(&panel);
        root->move(10, 40);
        root->show();
    }
    settle();
    ASSERT_EQ(root->swipeTracking().watchedWindow(), panel.windowHandle());

    // Each event is read once: the first is half a swipe.
    const QPointF centre = root->mapTo(&panel, root->islandRect().center());
    scroll(panel, centre, {0, -96}, 1, {}, &touchpad);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    scroll(panel, centre, {0, -96}, 1.016, {}, &touchpad);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
    h.model.closeExpanded();
    settle();

    // The window the island has left is no longer watched, wherever its scrolls land.
    root->setParent(nullptr);
    root->show();
    scroll(panel, islandCentre(), {0, -120}, 2);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::compact());
    scroll(*root, islandCentre(), {0, -120}, 3);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
}

TEST_F(IslandRootViewTest, AnIslandLeftAloneDoesNoWork)
{
    makeRoot(true);
    // The home board reads its clock each second while on screen, and draws only when the
    // minute turns.
    const struct {
        std::function<void()> enter;
        std::size_t tasks;
    } cases[] = {{[] {}, 0u}, {[&] { h.model.select(IslandActivity::home); }, 1u}};
    for (const auto& c : cases) {
        c.enter();
        settle();
        passToNextMinute(h);
        const std::size_t pending = h.scheduler.pendingCount();
        PaintCounter paints(*root);
        pass(10);
        EXPECT_EQ(paints.count, 0);
        EXPECT_EQ(pending, c.tasks);
        EXPECT_EQ(h.scheduler.pendingCount(), c.tasks);
    }
}

TEST_F(IslandRootViewTest, TheOnboardingGlowFadesInAndOutAndThenRests)
{
    makeRoot(true);
    settle();
    const std::size_t atRest = h.scheduler.pendingCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        h.model.greetings().setOnboardingProgress(0.0);
        auto* glow = root->findChild<OnboardingGlowView*>();
        ASSERT_TRUE(glow);
        EXPECT_TRUE(glow->isVisible());
        EXPECT_DOUBLE_EQ(glow->presence(), 0) << "it comes in from nothing";
        pass(0.05);
        EXPECT_GT(glow->presence(), 0);
        EXPECT_LT(glow->presence(), 1);
        h.model.greetings().setOnboardingProgress(0.2);  // a new step keeps it coming in
        pass(1.5);
        EXPECT_DOUBLE_EQ(glow->presence(), 1);

        h.model.greetings().setOnboardingProgress(std::nullopt);
        EXPECT_TRUE(glow->isVisible()) << "it fades rather than vanishing";
        pass(0.05);
        EXPECT_GT(glow->presence(), 0);
        EXPECT_LT(glow->presence(), 1);
        pass(1.5);
        EXPECT_DOUBLE_EQ(glow->presence(), 0);
        EXPECT_FALSE(glow->isVisible());
        settle();
        EXPECT_EQ(h.scheduler.pendingCount(), atRest) << "no frame timer is left once it is gone";
        EXPECT_EQ(root->findChildren<OnboardingGlowView*>().size(), 1u) << "the next time reuses it";
    }
}

TEST_F(IslandRootViewTest, ACardOfAnotherActivityCrossfadesInPlaceOfTheOldOne)
{
    makeRoot(true);
    h.model.select(IslandActivity::home);
    settle();
    auto* expanded = dynamic_cast<ExpandedIslandView*>(root->content());
    ASSERT_NE(expanded, nullptr);
    const QPointer<QWidget> home = expanded->card();
    EXPECT_EQ(home->graphicsEffect(), nullptr);

    // Volume opens a home card too, but a new one: the change of activity shows.
    h.model.select(IslandActivity::volume);
    const QPointer<QWidget> volume = expanded->card();
    EXPECT_NE(volume, home);
    EXPECT_EQ(expanded->findChildren<FadeTransition*>().size(), 2);
    settle();
    EXPECT_FALSE(home);

    h.model.select(IslandActivity::focus);
    const QPointer<QWidget> focus = expanded->card();
    EXPECT_NE(focus, volume);
    EXPECT_EQ(root->content(), expanded);  // the island keeps its content; only the card changes
    ASSERT_TRUE(volume);
    EXPECT_NE(volume->graphicsEffect(), nullptr);  // fading out...
    EXPECT_NE(focus->graphicsEffect(), nullptr);   // ...while the new card fades in
    EXPECT_TRUE(volume->testAttribute(Qt::WA_TransparentForMouseEvents));
    pass(3 * FrameTicker::frameInterval);
    EXPECT_TRUE(volume) << "still on its way out";
    settle();
    EXPECT_FALSE(volume);
    EXPECT_EQ(focus->graphicsEffect(), nullptr);
    EXPECT_EQ(expanded->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(expanded->title(), "Focus");
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
}

TEST_F(IslandRootViewTest, TheTypingCardsTakeTheFocusAndEscapeClosesNothing)
{
    // Records the keys a widget is sent.
    struct KeyRecorder final : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
            return false;
        }
        std::vector<int> keys;
    };
    makeRoot(false);
    for (const IslandActivity activity : {IslandActivity::notification, IslandActivity::shelf}) {
        const std::string name = island::describe(IslandPresentation::expanded(activity));
        h.model.select(activity);
        settle();
        auto* expanded = dynamic_cast<ExpandedIslandView*>(root->content());
        ASSERT_NE(expanded, nullptr) << name;
        QWidget* card = expanded->card();
        // The card, or a field of its view (the tray's search), holds the focus.
        QWidget* focused = root->focusWidget();
        EXPECT_TRUE(focused == card || card->isAncestorOf(focused)) << name;

        KeyRecorder recorder;
        card->installEventFilter(&recorder);
        QTest::keyClick(window(), Qt::Key_Escape);
        EXPECT_EQ(recorder.keys, std::vector<int>{Qt::Key_Escape}) << name;
        EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(activity)) << name;
        EXPECT_TRUE(h.model.isPinnedOpen()) << name;
    }

    h.model.select(IslandActivity::home);
    settle();
    EXPECT_EQ(static_cast<ExpandedIslandView*>(root->content())->card()->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
}

// The tray opens without drawing its cards each frame: from the resting island the expanded
// card is laid out once at the island's coming size, drawn once for its morph's picture, and
// paints again only once the island around it has settled; in place of an open card it crosses
// over as one picture too, held until the island has settled. Its strip fades its ends into the
// body it will lie on, though the outline does not hold it yet.
TEST_F(IslandRootViewTest, AnExpandedCardIsLaidOutOnceAndGrowsInAsOnePicture)
{
    makeRoot(false);
    fillTrayWithNotes(30);
    for (const bool fromOpenCard : {false, true}) {
        SCOPED_TRACE(fromOpenCard ? "in place of the open home card" : "from the resting island");
        startFrom(fromOpenCard);
        h.model.select(IslandActivity::shelf);
        auto* expanded = dynamic_cast<ExpandedIslandView*>(root->content());
        ASSERT_NE(expanded, nullptr);
        auto* tray = expanded->findChild<TrayActivityView*>();
        ASSERT_NE(tray, nullptr);
        ASSERT_FALSE(tray->carousel()->cards().isEmpty());
        TrayCard* card = tray->carousel()->cards().first();
        PaintCounter cardPaints(*card);
        const QSize size = expanded->size();
        // Whether the card is still drawn as part of a picture that moves.
        const auto inPicture = [&] {
            for (QWidget* widget = card; widget && widget != root.get(); widget = widget->parentWidget()) {
                for (const MorphIn* morph : widget->findChildren<MorphIn*>(Qt::FindDirectChildrenOnly)) {
                    if (!morph->isFormed()) return true;
                }
                for (const FadeTransition* fade : widget->findChildren<FadeTransition*>(Qt::FindDirectChildrenOnly)) {
                    if (!fade->isDone()) return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(inPicture());
        // The strip lies on the body the island grows into: its ends fade into that body over
        // the cards, rather than the whole strip being drawn offscreen through a mask.
        const QGraphicsEffect* stripMask = tray->carousel()->graphicsEffect();
        EXPECT_TRUE(!stripMask || !stripMask->isEnabled());

        int frames = 0;
        while (inPicture() && frames < 300) {
            pass(FrameTicker::frameInterval);
            ++frames;
            EXPECT_EQ(expanded->size(), size) << "frame " << frames;
            // A card is drawn once, into the picture, while it moves in.
            if (inPicture()) {
                EXPECT_EQ(cardPaints.count, 1) << "frame " << frames;
            }
        }
        EXPECT_GT(frames, 10);

        settle();
        EXPECT_FALSE(inPicture()) << "formed, the card paints directly";
        // Drawn once into the picture and once more, directly, when the island has settled.
        EXPECT_EQ(cardPaints.count, 2);
        EXPECT_EQ(expanded->size(), size);
        EXPECT_TRUE(root->islandRect().contains(QRectF(expanded->mapTo(root.get(), QPoint(0, 0)), QSizeF(size))));
    }
}

// The tray opening draws every frame while the island visibly grows, and none of the frames of
// the springs' long tail that would move it by less than shows; it still comes to rest exactly
// on the model's island, its card formed.
TEST_F(IslandRootViewTest, TheTrayOpeningDrawsNoFrameOfTheSpringsUnseenTail)
{
    makeRoot(false);
    h.model.openTrayFromHotKey();
    ASSERT_TRUE(motion->isMoving());
    PaintCounter paints(*root);
    int frames = 0;
    int drawn = 0;
    int firstUndrawn = 0;
    while (motion->isMoving() && frames < 600) {
        const int before = paints.count;
        pass(FrameTicker::frameInterval);
        ++frames;
        if (paints.count > before) {
            ++drawn;
        } else if (!firstUndrawn) {
            firstUndrawn = frames;
        }
    }
    ASSERT_FALSE(motion->isMoving());
    EXPECT_GE(firstUndrawn, 30) << "frames go undrawn only once the island barely moves";
    EXPECT_LT(drawn, frames * 2 / 3) << drawn << " of " << frames << " frames drawn";
    settle();
    EXPECT_EQ(motion->current(), motion->target());
    EXPECT_EQ(root->islandRect(), motion->targetRect(QRectF(root->rect())));
    EXPECT_EQ(root->content()->graphicsEffect(), nullptr) << "formed, the card paints directly";
}

namespace {

// The region a top-level widget repaints, frame by frame.
class RepaintedRegion final : public QObject {
public:
    explicit RepaintedRegion(QWidget& window)
        : window_(&window)
    {
        window.installEventFilter(this);
    }
    QRegion take() { return std::exchange(region_, QRegion()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint) region_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget* window_;
    QRegion region_;
};

// The most any channel of any pixel differs between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* one = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest =
                std::max({largest, std::abs(qRed(one[x]) - qRed(other[x])), std::abs(qGreen(one[x]) - qGreen(other[x])),
                          std::abs(qBlue(one[x]) - qBlue(other[x])), std::abs(qAlpha(one[x]) - qAlpha(other[x]))});
        }
    }
    return largest;
}

}  // namespace

// Each frame of the tray opening repaints only where the island is or was (and a growing card's
// blur spreads), but the first, which puts the card in place; only along its edges once the card
// looks as it will, and only a frame that shows: none draws the content again for a change of
// less than a level (a spring's long tail, a card that has all but faded in) but the one that
// hands it back to paint directly, from the resting island as in place of the open home card.
// Nothing shows outside the island meanwhile.
TEST_F(IslandRootViewTest, EveryFrameOfTheTrayOpeningRepaintsOnlyTheIslandAndShowsAChange)
{
    makeRoot(false);
    fillTrayWithNotes(30);
    for (const bool fromOpenCard : {false, true}) {
        SCOPED_TRACE(fromOpenCard ? "in place of the open home card" : "from the resting island");
        startFrom(fromOpenCard);
        QImage shown = rendered(*root);
        RepaintedRegion repainted(*root);
        QRectF before = root->islandRect();
        h.model.openTrayFromHotKey();
        int drawn = 0;
        int edgesOnly = 0;           // frames drawn that repaint little more than the island's edges
        std::vector<int> unchanged;  // frames drawn that show no change
        for (int frame = 1; frame <= 120; ++frame) {
            pass(FrameTicker::frameInterval);
            const QRectF now = root->islandRect();
            const QRegion region = repainted.take();
            // A growing card's blur may spread a little past the island's edge.
            const int room = softBlurReach(8) + 2;
            QRect reach = before.united(now).toAlignedRect().adjusted(-room, -room, room, room);
            // The first puts the card where the island is heading, and the island grows around it.
            if (frame == 1) reach |= motion->targetRect(QRectF(root->rect())).toAlignedRect();
            EXPECT_TRUE((region - QRegion(reach)).isEmpty())
                << "frame " << frame << ": " << region.boundingRect().width() << " x " << region.boundingRect().height()
                << " repainted around an island of " << reach.width() << " x " << reach.height();
            before = now;
            if (region.isEmpty()) continue;
            ++drawn;
            qint64 area = 0;
            for (const QRect& rect : region) area += qint64(rect.width()) * rect.height();
            if (area < qint64(reach.width()) * reach.height() / 5) ++edgesOnly;
            const QImage image = rendered(*root);
            // The card, in place at its full size, shows only inside the island growing around it.
            EXPECT_TRUE(now.adjusted(-1, -1, 1, 1).contains(paintedBox(image))) << "frame " << frame;
            if (largestDifference(image, shown) <= 1) unchanged.push_back(frame);
            shown = image;
            repainted.take();  // the rendering's own paint
        }
        EXPECT_GT(drawn, 10);
        // Settling by fractions of a pixel around a card that no longer moves, the island
        // repaints along its edges only.
        EXPECT_GE(edgesOnly, 3);
        // The content handed back to paint directly once formed may show the same, once.
        EXPECT_LE(unchanged.size(), 1u) << ::testing::PrintToString(unchanged);
        EXPECT_FALSE(motion->isMoving());
        EXPECT_EQ(root->content()->graphicsEffect(), nullptr) << "formed, the card paints directly";
    }
}
