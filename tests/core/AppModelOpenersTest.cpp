#include "support/AppModelHarness.h"

#include "calendar/CallSessionMonitor.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/HotKeyService.h"
#include "sensing/ModifierChordMonitor.h"
#include "sensing/TrackpadGestureService.h"
#include "tray/TrayStore.h"

#include <QFile>

#include <gtest/gtest.h>

using A = island::IslandActivity;
using P = island::IslandPresentation;
using C = CompactAccessory;

namespace {

// Collects the messages of one logging category.
class LogCapture {
public:
    explicit LogCapture(const char* category)
    {
        category_ = category;
        messages_ = &messages;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (context.category && category_ == context.category) messages_->append(message);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    QStringList messages;

private:
    static inline QString category_;
    static inline QStringList* messages_ = nullptr;
    QtMessageHandler previous_;
};

// A file captured into the tray: the tray flash shows and the quick-reveal window opens.
void captureFile(AppModelHarness& h)
{
    QFile file(h.dir.filePath("shot.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    h.model.services().shelf().addFiles({QUrl::fromLocalFile(file.fileName())});
    h.scheduler.runPending();
    ASSERT_TRUE(h.model.flashes().isInCaptureWindow());
    ASSERT_EQ(h.model.compactAccessory(), C::tray);
}

class AppModelOpeners : public ::testing::Test {
protected:
    Spring traySpring() const { return {h.settings.animationSpeed() * 0.62, 0.86}; }

    AppModelHarness h;
};

}  // namespace

// The island shows before the model runs, and the app in front is read only once it runs: an
// island opened in between follows it then. The greeting is a peek like any other: a tap on it
// opens the home card.
TEST_F(AppModelOpeners, TheFirstOpenAfterStartShowsTheSkinOfTheAppInFront)
{
    h.activeWindow.activate(WindowIdentity{"Chromium", "chromium", 515}, "Alpha notes - Chromium");
    h.model.togglePinned();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "nothing in front is known yet";
    h.model.start();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
    EXPECT_TRUE(h.model.isPinnedOpen());

    h.model.closeExpanded();
    h.model.greetings().greet();
    ASSERT_EQ(h.model.presentation(), P::peek(A::home));
    h.model.openFromPeek(A::home);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));
}

// An island closed, or moved to another activity, before the model runs stays as it was left.
TEST_F(AppModelOpeners, AnIslandLeftBeforeStartIsNotFollowed)
{
    h.activeWindow.activate(WindowIdentity{"Chromium", "chromium", 515}, "Alpha notes - Chromium");
    h.model.togglePinned();
    h.model.closeExpanded();
    h.model.start();
    h.scheduler.runPending();
    EXPECT_EQ(h.model.presentation(), P::compact());

    AppModelHarness other;
    other.activeWindow.activate(WindowIdentity{"Chromium", "chromium", 515}, "Alpha notes - Chromium");
    other.model.togglePinned();
    other.model.select(A::shelf);
    other.model.start();
    EXPECT_EQ(other.model.presentation(), P::expanded(A::shelf));
}

TEST_F(AppModelOpeners, DoubleSwipeInTheCaptureWindowOpensTheTrayOnItsSpring)
{
    captureFile(h);
    h.model.registerCaptureWindowSwipeDown();
    h.advance(0.2);
    h.model.registerCaptureWindowSwipeDown();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
    EXPECT_TRUE(h.model.isPinnedOpen());
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().response, traySpring().response);
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().dampingFraction, traySpring().dampingFraction);
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf)) << "the single swipe was cancelled";

    h.settings.setTrayQuickRevealEnabled(false);
    EXPECT_FALSE(h.model.flashes().isInCaptureWindow()) << "switching quick reveal off ends the window";
}

TEST_F(AppModelOpeners, SingleSwipesOpenAfterTheConfirmationAndThenCycle)
{
    captureFile(h);
    h.model.registerCaptureWindowSwipeDown();
    h.advance(0.31);
    EXPECT_EQ(h.model.presentation(), P::compact());
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf)) << "the tray accessory opens the tray";
    EXPECT_TRUE(h.model.isPinnedOpen());

    h.advance(0.07);  // 0.4 s after the first swipe: a single of its own
    h.model.registerCaptureWindowSwipeDown();
    h.advance(0.31);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "cycled past the last activity";
}

TEST_F(AppModelOpeners, DoubleSwipeOnTheCallChipSwapsIt)
{
    startCall(h.model);
    playMusic(h.model);
    h.scheduler.runPending();  // the accessory follows the published values
    ASSERT_EQ(h.model.compactAccessory(), C::call);
    h.model.registerCallChipSwipeDown();
    h.advance(0.1);
    h.model.registerCallChipSwipeDown();
    EXPECT_TRUE(h.model.isCallChipDemoted());
    EXPECT_EQ(h.model.compactAccessory(), C::media);
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST_F(AppModelOpeners, ControlSwipeOpensTheTrayOnceAndLogsItTheHotKeyToggles)
{
    LogCapture log("com.ardwent.halvern.trackpad");
    h.model.openTrayFromSwipe();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
    EXPECT_TRUE(h.model.isPinnedOpen());
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().response, traySpring().response);
    EXPECT_EQ(log.messages, QStringList{"control+swipe opened the tray"});

    const int ticks = h.haptics.ticks();
    h.model.openTrayFromSwipe();
    EXPECT_EQ(h.haptics.ticks(), ticks) << "no toggle";
    EXPECT_EQ(log.messages.size(), 1);

    h.model.openTrayFromHotKey();
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.isPinnedOpen());
    emit h.model.services().hotKeys().trayHotKeyPressed();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
    EXPECT_NE(h.model.presentationAnimation().response, traySpring().response) << "the hot key has no override";

    h.model.closeExpanded();
    h.settings.setShelfEnabled(false);
    h.model.openTrayFromHotKey();
    h.model.openTrayFromSwipe();
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST_F(AppModelOpeners, StartedInputServicesReachTheTrayOpener)
{
    h.model.start();
    emit h.model.services().modifierChord().chordCompleted();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
    emit h.model.services().trackpadGestures().swipedDown();
    EXPECT_EQ(h.model.presentation(), P::compact());

    // The chord played on the desktop's keys.
    ASSERT_TRUE(h.modifierKeys.watching);
    h.modifierKeys.press(37, ModifierKeyRole::control);
    h.modifierKeys.press(64, ModifierKeyRole::option);
    h.advance(0.5);
    h.modifierKeys.release(37);
    h.modifierKeys.release(64);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
}

// The touchpad's fingers, through the service the setting starts, reach the tray when the
// pointer rests over the notch, on the turn after the swipe.
TEST_F(AppModelOpeners, AThreeFingerSwipeOverTheNotchOpensTheTray)
{
    h.settings.setTrayNotchSwipeEnabled(true);
    h.model.setNotchMetrics(150, 30);
    const QRectF main(0, 0, 1440, 900);
    h.model.start();
    ASSERT_TRUE(h.touchpad.watching);
    const auto swipe = [this] {
        h.touchpad.play({{0, 0.5f, 0}, {1, 0.5f, 0}, {2, 0.5f, 0}});
        h.touchpad.play({{0, 0.45f, -0.5f}, {1, 0.45f, -0.5f}, {2, 0.45f, -0.5f}});
        h.touchpad.play({});
    };

    h.desktop.scene = {{720, 300}, {main}, main};
    swipe();
    h.advance(0);
    EXPECT_EQ(h.model.presentation(), P::compact()) << "the pointer is away from the notch";

    h.desktop.scene = {{720, 5}, {main}, main};
    swipe();
    EXPECT_EQ(h.model.presentation(), P::compact()) << "not within the frame";
    h.advance(0);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));

    h.settings.setTrayNotchSwipeEnabled(false);
    h.advance(0);
    EXPECT_FALSE(h.touchpad.watching);
}

TEST_F(AppModelOpeners, WhileLockedNoOpenerOpensAnything)
{
    using Opener = std::function<void(AppModelHarness&)>;
    struct Row {
        const char* name;
        Opener open;
    };
    const Row openers[] = {
        {"swipe down", [](AppModelHarness& x) { x.model.openFromSwipe(); }},
        {"control+swipe down", [](AppModelHarness& x) { x.model.openTrayFromSwipe(); }},
        {"tray hot key", [](AppModelHarness& x) { x.model.openTrayFromHotKey(); }},
        {"double swipe in the capture window",
         [](AppModelHarness& x) {
             x.model.registerCaptureWindowSwipeDown();
             x.model.registerCaptureWindowSwipeDown();
         }},
        {"single swipe in the capture window", [](AppModelHarness& x) { x.model.registerCaptureWindowSwipeDown(); }},
        {"single swipe on the call chip", [](AppModelHarness& x) { x.model.registerCallChipSwipeDown(); }},
    };
    // Locked with music playing, the player opens by itself; once closed, neither the resting
    // island nor a media peek (which a swipe would otherwise open on the player) opens again.
    for (const bool mediaPeek : {false, true}) {
        for (const Row& row : openers) {
            AppModelHarness x;
            captureFile(x);
            playMusic(x.model);
            x.model.setScreenLocked(true);
            ASSERT_EQ(x.model.presentation(), P::expanded(A::media)) << "the player opens on lock";
            x.model.closeFromSwipe();
            if (mediaPeek) x.model.presentTransient({.kind = A::media, .title = "Song", .force = true, .duration = 5});
            const P before = x.model.presentation();

            row.open(x);
            x.advance(1);
            EXPECT_EQ(x.model.presentation(), before) << row.name << (mediaPeek ? " over a media peek" : "");
            EXPECT_FALSE(x.model.isPinnedOpen()) << row.name;
        }
    }
}

TEST_F(AppModelOpeners, WhileLockedTheCallChipStillSwaps)
{
    startCall(h.model);
    playMusic(h.model);
    h.scheduler.runPending();
    h.model.setScreenLocked(true);
    h.model.closeFromSwipe();
    h.model.registerCallChipSwipeDown();
    h.model.registerCallChipSwipeDown();
    EXPECT_TRUE(h.model.isCallChipDemoted());
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST_F(AppModelOpeners, SwipeDownOpensWhatTheIslandShows)
{
    using Setup = std::function<void(AppModel&)>;
    struct Row {
        const char* name;
        Setup setup;
        P expected;
    };
    const Row rows[] = {
        {"nothing beside the notch", [](AppModel&) {}, P::expanded(A::home)},
        {"media accessory", [](AppModel& m) { playMusic(m); }, P::expanded(A::media)},
        {"volume peek", [](AppModel& m) { m.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false); },
         P::expanded(A::system)},
        {"notification peek with an inbox",
         [](AppModel& m) {
             m.services().inbox().insert(IslandNotification{});
             m.presentTransient({.kind = A::notification,
                                 .title = "Ada",
                                 .subtitle = "hi",
                                 .symbol = "message",
                                 .force = true,
                                 .duration = 4});
         },
         P::expanded(A::notification)},
    };
    for (const Row& row : rows) {
        AppModelHarness x;
        row.setup(x.model);
        x.scheduler.runPending();
        x.model.openFromSwipe();
        EXPECT_EQ(x.model.presentation(), row.expected) << row.name;
        EXPECT_TRUE(x.model.isPinnedOpen()) << row.name;
    }
}

TEST_F(AppModelOpeners, SwipeDownOnTheUpdateChipOpensTheAboutPageInstead)
{
    std::optional<QString> opened;
    h.model.openSettings = [&opened](std::optional<QString> page) { opened = page.value_or("main"); };
    h.model.flashUpdate("2.0");
    ASSERT_EQ(h.model.compactAccessory(), C::updateAvailable);
    h.model.openFromSwipe();
    EXPECT_EQ(opened, QStringLiteral("about"));
    EXPECT_FALSE(h.model.flashes().update());
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.isPinnedOpen());
}

TEST_F(AppModelOpeners, SwipeUpClosesAndForgetsAPendingSwipe)
{
    captureFile(h);
    h.model.select(A::shelf);
    h.model.registerCaptureWindowSwipeDown();
    h.model.closeFromSwipe();
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.isPinnedOpen());
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST_F(AppModelOpeners, PointerOverTheNotchArea)
{
    h.model.setNotchMetrics(150, 30);  // the area is 320 x 60 at the top centre
    const QRectF main(0, 0, 1440, 900);
    const QRectF second(1440, 0, 1920, 1080);
    struct Row {
        const char* name;
        QPointF pointer;
        QList<QRectF> screens;
        std::optional<QRectF> mainScreen;
        bool over;
    };
    const Row rows[] = {
        {"centre of the notch", {720, 5}, {main, second}, main, true},
        {"near the left edge", {561, 59}, {main, second}, main, true},
        {"beyond the left edge", {559, 10}, {main, second}, main, false},
        {"below the area", {720, 61}, {main, second}, main, false},
        {"second screen's notch", {2400, 10}, {main, second}, main, true},
        {"main notch x on the second screen", {1440 + 720, 10}, {main, second}, main, false},
        {"off every screen: the main screen decides", {230, 10}, {}, QRectF(0, 0, 200, 100), true},
        {"no screens at all", {720, 5}, {}, std::nullopt, false},
    };
    for (const Row& row : rows) {
        h.desktop.scene = {row.pointer, row.screens, row.mainScreen};
        EXPECT_EQ(h.model.isPointerOverNotch(), row.over) << row.name;
    }

    h.model.start();
    h.desktop.scene = {{720, 5}, {main}, main};
    EXPECT_TRUE(h.model.services().trackpadGestures().isEligible());
}
