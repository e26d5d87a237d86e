#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingScreens.h"
#include "onboarding/OnboardingStep.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowController.h"

#include "calendar/CalendarService.h"
#include "core/AppServices.h"
#include "foundation/AppSettings.h"
#include "platform/fakes/FakeCalendarServer.h"
#include "sensing/PermissionsService.h"
#include "shell/kit/MorphIn.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using Kind = PermissionsService::Kind;
using Status = PermissionsService::Status;

TEST(OnboardingStepTest, OnlyTheFiveRawValuesAreSteps)
{
    for (OnboardingStep step : allOnboardingSteps()) EXPECT_EQ(onboardingStepFromRaw(rawValue(step)), step);
    EXPECT_EQ(onboardingStepFromRaw(3), OnboardingStep::calendar);
    EXPECT_EQ(onboardingStepFromRaw(-1), std::nullopt);
    EXPECT_EQ(onboardingStepFromRaw(5), std::nullopt);
    EXPECT_EQ(onboardingStepFromRaw(4294967296LL), std::nullopt);
}

class OnboardingWindowTest : public ::testing::Test {
protected:
    OnboardingWindowTest()
    {
        controller.relaunch = [this](const QStringList& arguments) {
            relaunches.push_back({h.scheduler.now(), arguments});
        };
        controller.checkInEmail = [this](const QString& address) { checkIns.push_back(address); };
        h.settings.setWebServiceBaseURL(QString());
    }

    OnboardingView& view() { return *controller.view(); }
    std::optional<int> resumeKey() const
    {
        if (!h.state.contains(onboardingResumeStepKey)) return std::nullopt;
        return h.state.value(onboardingResumeStepKey).toInt();
    }
    void close() { controller.window()->close(); }

    AppModelHarness h;
    OnboardingWindowController controller{h.model};
    struct Relaunch {
        double at;
        QStringList arguments;
    };
    std::vector<Relaunch> relaunches;
    std::vector<QString> checkIns;
};

TEST_F(OnboardingWindowTest, OneWindowAtATimeWhileTheProgressIsSet)
{
    controller.present(OnboardingStep::accessibility);
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(controller.window()->windowTitle(), "Welcome to Lumeva");
    EXPECT_EQ(controller.window()->size(), QSize(440, 512));
    EXPECT_TRUE(controller.window()->windowFlags() & Qt::FramelessWindowHint);
    // Starting at accessibility: progress 0.4, resume key 2, back and Skip both shown.
    EXPECT_EQ(h.model.greetings().onboardingProgress(), 0.4);
    EXPECT_EQ(resumeKey(), 2);
    EXPECT_TRUE(view().backButton().isVisibleTo(&view()));
    EXPECT_TRUE(view().skipButton().isVisibleTo(&view()));
    EXPECT_TRUE(controller.permissions().isWatching());

    controller.present(OnboardingStep::welcome);
    EXPECT_EQ(controller.step(), OnboardingStep::accessibility) << "an open wizard keeps its step";

    // Escape closes without completing: the resume key stays for the next launch.
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(h.model.greetings().onboardingProgress(), std::nullopt);
    EXPECT_EQ(resumeKey(), 2);
    EXPECT_FALSE(h.settings.hasCompletedOnboarding());
    EXPECT_FALSE(controller.permissions().isWatching());
    h.advance(10);
    EXPECT_TRUE(relaunches.empty());

    controller.present(OnboardingStep::unlocks);
    EXPECT_EQ(controller.step(), OnboardingStep::unlocks);
}

TEST_F(OnboardingWindowTest, ScreensSlideIntoPlace)
{
    controller.present(OnboardingStep::welcome);
    for (OnboardingStep step : {OnboardingStep::demo, OnboardingStep::accessibility, OnboardingStep::welcome}) {
        QPointer<QWidget> left = view().screen();
        controller.apply(OnboardingCommand::show(step));
        QPointer<QWidget> shown = view().screen();
        EXPECT_NE(shown->x(), 0) << "the new screen starts beside the card";
        // On the way both are drawn through their fades; the old one takes no more clicks.
        h.advance(0.05);
        ASSERT_TRUE(shown && left);
        EXPECT_TRUE(view().isSliding());
        EXPECT_TRUE(shown->graphicsEffect());
        EXPECT_TRUE(left->graphicsEffect());
        EXPECT_TRUE(left->testAttribute(Qt::WA_TransparentForMouseEvents));
        h.advance(1.5);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->x(), 0) << rawValue(step);
        EXPECT_EQ(view().findChildren<OnboardingScreen*>().size(), 1) << "the old screen is gone";
        EXPECT_FALSE(view().isSliding());
        EXPECT_EQ(shown->graphicsEffect(), nullptr) << "at rest it paints directly, at full size and opacity";
        for (const FadeTransition* fade : shown->findChildren<FadeTransition*>()) EXPECT_TRUE(fade->isDone());
    }
    close();
}

TEST_F(OnboardingWindowTest, TheTopBarFadesItsButtonsInAndOutOnTheBarSpring)
{
    controller.present(OnboardingStep::welcome);
    h.advance(10);  // the window's own greeting is over
    const std::size_t atRest = h.scheduler.pendingCount();
    struct Case {
        OnboardingStep to;
        bool back;
        bool skip;
    };
    const Case cases[] = {{OnboardingStep::calendar, true, true},
                          {OnboardingStep::welcome, false, false},
                          {OnboardingStep::demo, true, false},
                          {OnboardingStep::unlocks, true, true},
                          {OnboardingStep::welcome, false, false}};
    bool back = false;
    bool skip = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.to));
        controller.apply(OnboardingCommand::show(c.to));
        struct Button {
            OnboardingLinkButton& button;
            bool was;
            bool shown;
        };
        const Button buttons[] = {{view().backButton(), back, c.back}, {view().skipButton(), skip, c.skip}};
        for (const Button& b : buttons) {
            EXPECT_EQ(b.button.isEnabled(), b.shown) << "one on its way out takes no clicks";
            EXPECT_DOUBLE_EQ(b.button.fade(), b.was ? 1 : 0) << "it has not moved yet";
        }
        h.advance(0.05);
        for (const Button& b : buttons) {
            EXPECT_EQ(b.button.isVisibleTo(&view()), b.was || b.shown) << "shown while it fades";
            if (b.was != b.shown) {
                EXPECT_GT(b.button.fade(), 0);
                EXPECT_LT(b.button.fade(), 1);
            }
        }
        h.advance(1.5);
        for (const Button& b : buttons) {
            EXPECT_DOUBLE_EQ(b.button.fade(), b.shown ? 1 : 0);
            EXPECT_EQ(b.button.isVisibleTo(&view()), b.shown) << "faded out, it is hidden";
        }
        EXPECT_FALSE(view().isSliding());
        back = c.back;
        skip = c.skip;
    }
    h.advance(10);
    EXPECT_EQ(h.scheduler.pendingCount(), atRest) << "no frame timer is left once the bar rests";
    close();
}

TEST_F(OnboardingWindowTest, TheFeatureTilesComeInOneAfterAnother)
{
    // The timing, frame by frame: the third icon starts 0.12 s after the first, its accessory
    // 0.28 s after the first icon.
    TileEntrance entrance(3);
    EXPECT_FALSE(entrance.step(1)) << "nothing moves before the row shows";
    entrance.start(Springs::settle(0.4), Springs::reveal(0.4));
    struct Mark {
        double at;
        int tile;
        bool icon;       // the icon has begun
        bool accessory;  // the accessory has begun
    };
    const Mark marks[] = {{0.001, 0, true, false},  {0.059, 1, false, false}, {0.061, 1, true, false},
                          {0.119, 2, false, false}, {0.121, 2, true, false},  {0.159, 0, true, false},
                          {0.161, 0, true, true},   {0.279, 2, true, false},  {0.281, 2, true, true}};
    double now = 0;
    for (const Mark& mark : marks) {
        EXPECT_TRUE(entrance.step(mark.at - now));
        now = mark.at;
        const TileEntrance::Look look = entrance.look(mark.tile);
        EXPECT_EQ(look.iconOpacity > 0, mark.icon) << mark.at;
        EXPECT_EQ(look.iconScale > TileEntrance::kIconStartScale, mark.icon) << mark.at;
        EXPECT_EQ(look.accessoryOpacity > 0, mark.accessory) << mark.at;
    }

    // On screen: the row plays its entrance when the step shows, settles in full and stops ticking.
    controller.present(OnboardingStep::welcome);
    h.advance(10);  // the window's own greeting is over
    const std::size_t atRest = h.scheduler.pendingCount();
    controller.apply(OnboardingCommand::show(OnboardingStep::calendar));
    auto* screen = qobject_cast<PermissionScreen*>(view().screen());
    ASSERT_TRUE(screen);
    EXPECT_DOUBLE_EQ(screen->tileEntrance().look(2).iconOpacity, 0);
    h.advance(0.1);
    EXPECT_TRUE(screen->isAnimating());
    EXPECT_GT(screen->tileEntrance().look(0).iconOpacity, 0);
    h.advance(2);
    for (int tile = 0; tile < 3; ++tile) {
        const TileEntrance::Look look = screen->tileEntrance().look(tile);
        EXPECT_DOUBLE_EQ(look.iconScale, 1) << tile;
        EXPECT_DOUBLE_EQ(look.iconOpacity, 1) << tile;
        EXPECT_DOUBLE_EQ(look.accessoryOpacity, 1) << tile;
    }
    EXPECT_FALSE(screen->isAnimating());
    EXPECT_EQ(h.scheduler.pendingCount(), atRest) << "no frame timer is left once everything rests";
    close();
}

TEST_F(OnboardingWindowTest, TheWideButtonEasesIntoItsEnabledLook)
{
    controller.present(OnboardingStep::welcome);
    auto* welcome = qobject_cast<WelcomeScreen*>(view().screen());
    ASSERT_TRUE(welcome);
    OnboardingWideButton& start = welcome->startButton();
    EXPECT_DOUBLE_EQ(start.lookOpacity(), 0.5) << "set up disabled, it starts dimmed";
    EXPECT_FALSE(start.isEasing());

    struct Case {
        const char* address;
        bool enabled;
        double from;
        double to;
    };
    for (const Case& c : {Case{"ada@example.org", true, 0.5, 1.0}, Case{"ada@", false, 1.0, 0.5}}) {
        welcome->emailField().setText(QString::fromLatin1(c.address));
        EXPECT_EQ(start.isEnabled(), c.enabled) << "clicks follow the state at once";
        EXPECT_DOUBLE_EQ(start.lookOpacity(), c.from) << "the look has not moved yet";
        h.advance(0.1);
        EXPECT_GT(start.lookOpacity(), std::min(c.from, c.to)) << c.address;
        EXPECT_LT(start.lookOpacity(), std::max(c.from, c.to)) << c.address;
        h.advance(1);
        EXPECT_DOUBLE_EQ(start.lookOpacity(), c.to) << c.address;
        EXPECT_FALSE(start.isEasing()) << c.address;
    }

    // The screen is disabled around it as it slides away; its own look stays.
    welcome->emailField().setText(QStringLiteral("ada@example.org"));
    h.advance(1);
    welcome->getStarted();
    EXPECT_FALSE(start.isEnabled());
    EXPECT_DOUBLE_EQ(start.lookOpacity(), 1.0);
    EXPECT_FALSE(start.isEasing());
    close();
}

TEST_F(OnboardingWindowTest, SitsBelowTheTopCentreAndStaysOnScreen)
{
    const QSize size(440, 512);
    EXPECT_EQ(OnboardingWindowController::placement(size, QRect(0, 0, 1512, 982), QRect(0, 25, 1512, 957)),
              QPoint(536, 310));
    // A short screen: centred in the available area rather than running off its bottom.
    EXPECT_EQ(OnboardingWindowController::placement(size, QRect(0, 0, 1024, 700), QRect(0, 0, 1024, 700)),
              QPoint(292, 94));
}

TEST_F(OnboardingWindowTest, TheWelcomeStepWaitsForAnAddress)
{
    controller.present(OnboardingStep::welcome);
    EXPECT_FALSE(view().backButton().isVisibleTo(&view()));
    EXPECT_FALSE(view().skipButton().isVisibleTo(&view()));
    auto* welcome = qobject_cast<WelcomeScreen*>(view().screen());
    ASSERT_TRUE(welcome);

    view().advance(OnboardingStep::welcome);
    welcome->getStarted();
    EXPECT_EQ(view().step(), OnboardingStep::welcome);
    EXPECT_FALSE(welcome->startButton().isEnabled());

    welcome->emailField().setText(QStringLiteral("  Ada.Lovelace+notch@Example.ORG \n"));
    EXPECT_TRUE(welcome->startButton().isEnabled());
    welcome->emailField().setText(QStringLiteral("ada@example.o"));
    EXPECT_FALSE(welcome->startButton().isEnabled());
    welcome->emailField().setText(QStringLiteral("  Ada.Lovelace+notch@Example.ORG \n"));
    QTest::keyClick(&welcome->emailField(), Qt::Key_Return);

    EXPECT_EQ(view().step(), OnboardingStep::demo);
    EXPECT_FALSE(view().wentBack());
    EXPECT_TRUE(h.settings.onboardingEmailProvided());
    EXPECT_EQ(checkIns, std::vector<QString>{"ada.lovelace+notch@example.org"});
    EXPECT_EQ(h.model.greetings().onboardingProgress(), 0.2);
    EXPECT_EQ(resumeKey(), 1);

    // Back on the welcome step the field is gone; without an accepted sign-up the row thanks
    // rather than claiming a place on the list.
    view().goBack();
    EXPECT_TRUE(view().wentBack());
    welcome = qobject_cast<WelcomeScreen*>(view().screen());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->confirmation(), "Thanks.");
    EXPECT_FALSE(welcome->emailField().isVisibleTo(welcome));
    EXPECT_TRUE(welcome->startButton().isEnabled());
    h.settings.setOnboardingEmailSubmitted(true);
    EXPECT_EQ(welcome->confirmation(), "You're on the list.");
    welcome->getStarted();
    EXPECT_EQ(view().step(), OnboardingStep::demo);
    EXPECT_EQ(checkIns.size(), 1u) << "an address is recorded once";
    close();
}

TEST_F(OnboardingWindowTest, StepCommandsMoveFreelyAndFinishEndsWithoutCelebration)
{
    controller.present(OnboardingStep::welcome);
    controller.apply(OnboardingCommand::show(OnboardingStep::calendar));
    EXPECT_EQ(view().step(), OnboardingStep::calendar) << "the e-mail gate does not hold a command";
    EXPECT_FALSE(view().wentBack());
    EXPECT_EQ(resumeKey(), 3);
    controller.apply(OnboardingCommand::show(OnboardingStep::welcome));
    EXPECT_EQ(view().step(), OnboardingStep::welcome);
    EXPECT_TRUE(view().wentBack());

    controller.apply(OnboardingCommand::finish());
    EXPECT_FALSE(controller.isOpen());
    EXPECT_TRUE(h.settings.hasCompletedOnboarding());
    EXPECT_EQ(resumeKey(), std::nullopt);
    EXPECT_EQ(h.model.greetings().onboardingProgress(), std::nullopt);
    EXPECT_FALSE(h.model.greetings().isCelebrating());

    controller.apply(OnboardingCommand::show(OnboardingStep::demo));  // no window: ignored
    EXPECT_FALSE(controller.isOpen());
}

TEST_F(OnboardingWindowTest, FinishingFromTheLastStepCelebratesAndRefreshesTheWeather)
{
    h.settings.setLockScreenEnabled(true);
    h.settings.setLockScreenWeatherEnabled(true);
    controller.present(OnboardingStep::unlocks);
    auto* unlocks = qobject_cast<UnlocksScreen*>(view().screen());
    ASSERT_TRUE(unlocks);
    view().advance(OnboardingStep::unlocks);
    EXPECT_TRUE(controller.isOpen()) << "nothing after the last step";

    unlocks->continueButton().click();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_TRUE(h.model.greetings().isCelebrating());
    EXPECT_EQ(h.model.greetings().onboardingProgress(), 1.0);
    EXPECT_TRUE(h.settings.hasCompletedOnboarding());
    EXPECT_TRUE(controller.hasPendingWork()) << "the weather refresh";
    h.advance(8);
    EXPECT_FALSE(controller.hasPendingWork());
    EXPECT_TRUE(relaunches.empty()) << "no grant waits for a new process";
}

TEST_F(OnboardingWindowTest, SkipEndsTheWizardAtOnce)
{
    h.settings.setLockScreenWeatherEnabled(false);
    controller.present(OnboardingStep::calendar);
    view().skipButton().click();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(h.model.greetings().onboardingProgress(), std::nullopt);
    EXPECT_FALSE(h.model.greetings().isCelebrating());
    EXPECT_FALSE(controller.hasPendingWork()) << "no weather refresh with the lock-screen weather off";
}

TEST_F(OnboardingWindowTest, APendingGrantRelaunchesAfterTheWindowCloses)
{
    struct Case {
        bool fromLastStep;
        double delay;
    };
    for (const Case& c : {Case{true, 4.5}, Case{false, 1.0}}) {
        relaunches.clear();
        controller.present(c.fromLastStep ? OnboardingStep::unlocks : OnboardingStep::calendar);
        controller.permissions().setFullDiskAwaitingRelaunch(true);
        const double closedAt = h.scheduler.now();
        if (c.fromLastStep) {
            view().completeFromLastStep();
        } else {
            view().skipButton().click();
        }
        ASSERT_FALSE(controller.isOpen());
        h.advance(c.delay - 0.01);
        EXPECT_TRUE(relaunches.empty()) << c.delay;
        h.advance(0.02);
        ASSERT_EQ(relaunches.size(), 1u) << c.delay;
        EXPECT_NEAR(relaunches[0].at - closedAt, c.delay, 0.02);
        EXPECT_EQ(relaunches[0].arguments, QStringList{"--silent-relaunch"});
        h.advance(10);  // the celebration ends
    }
}

TEST_F(OnboardingWindowTest, AGrantSeenOnScreenContinuesOnce)
{
    h.permissions.report(false, DesktopPermissions::Microphone::unknown, false);
    controller.present(OnboardingStep::accessibility);
    auto* screen = qobject_cast<PermissionScreen*>(view().screen());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isGranted());
    EXPECT_TRUE(screen->grantButton().isVisibleTo(screen));

    h.permissions.report(true, DesktopPermissions::Microphone::unknown, false);
    EXPECT_TRUE(screen->isGranted());
    EXPECT_TRUE(screen->continueButton().isVisibleTo(screen));
    h.advance(0.5);
    screen->continueButton().click();  // the user is quicker than the automatic continue
    EXPECT_EQ(view().step(), OnboardingStep::calendar);
    h.advance(1);
    EXPECT_EQ(view().step(), OnboardingStep::calendar) << "the late continue is ignored";

    // Entering a step whose permission is already granted does not move on by itself.
    view().goBack();
    h.advance(2);
    EXPECT_EQ(view().step(), OnboardingStep::accessibility);
    close();
}

// The calendar's status is read from its sources after the screen first asks: an answer that
// arrives granted is the state the user set long ago, not a grant to move on for. A grant after
// an answer that was not one still moves on.
TEST(OnboardingCalendarStep, AStatusStillBeingReadIsNoGrant)
{
    FakeCalendarServer server;
    server.answersLater = true;
    AppModelHarness h(HarnessSources{.calendar = &server});
    h.settings.setWebServiceBaseURL(QString());
    OnboardingWindowController controller{h.model};
    controller.relaunch = [](const QStringList&) {};
    h.model.services().calendar().refresh();  // the calendar asks its server, which answers later
    controller.present(OnboardingStep::calendar);
    auto* screen = qobject_cast<PermissionScreen*>(controller.view()->screen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(controller.permissions().status(Kind::calendar), Status::unknown);

    server.answer();
    EXPECT_TRUE(screen->isGranted());
    EXPECT_TRUE(screen->continueButton().isVisibleTo(screen));
    h.advance(2);
    EXPECT_EQ(controller.view()->step(), OnboardingStep::calendar) << "the answer was no grant";

    // No server at first, then one that answers: that is a grant seen on screen.
    server.vanish();
    EXPECT_EQ(controller.permissions().status(Kind::calendar), Status::notRequested);
    server.answer();
    EXPECT_TRUE(screen->isGranted());
    h.advance(PermissionScreen::kAutoContinueDelay + 0.05);
    EXPECT_EQ(controller.view()->step(), OnboardingStep::unlocks);
    controller.window()->close();
}

TEST_F(OnboardingWindowTest, UnlocksListsTheOtherPermissionsWithLinuxMeanings)
{
    EXPECT_EQ(UnlocksScreen::kinds(), (std::vector<Kind>{Kind::microphone, Kind::fullDisk, Kind::screenRecording,
                                                         Kind::contacts, Kind::automation}));
    controller.present(OnboardingStep::unlocks);
    PermissionsService& permissions = controller.permissions();
    EXPECT_EQ(UnlocksScreen::trailing(permissions, Kind::contacts), UnlocksScreen::Trailing::unavailable);
    EXPECT_EQ(UnlocksScreen::trailing(permissions, Kind::microphone), UnlocksScreen::Trailing::grant);
    permissions.setFullDiskAwaitingRelaunch(true);
    EXPECT_EQ(UnlocksScreen::trailing(permissions, Kind::fullDisk), UnlocksScreen::Trailing::onFinish);
    h.permissions.report(false, DesktopPermissions::Microphone::available, false);
    EXPECT_EQ(UnlocksScreen::trailing(permissions, Kind::microphone), UnlocksScreen::Trailing::granted);
    EXPECT_DOUBLE_EQ(PermissionScreen::meterWidth(0.7), 37.8);
    close();
}

// Where the island floats, no text of the wizard speaks of a notch; where it hangs from one,
// the texts name it. The welcome card names the product and teaches the click, which opens the
// island with any mouse.
TEST_F(OnboardingWindowTest, TheTextsNameTheIslandWhereNoNotchExists)
{
    EXPECT_EQ(WelcomeScreen::subtitle(), "Lumeva for Linux");
    for (const bool notched : {false, true}) {
        const std::vector<WelcomeScreen::Hint> hints = WelcomeScreen::hints(notched);
        ASSERT_EQ(hints.size(), 4u);
        EXPECT_EQ(hints.front().title, "Click");
        EXPECT_EQ(hints.back().detail, notched ? "onto the notch" : "onto the island");
        QStringList texts;
        for (const WelcomeScreen::Hint& hint : hints) texts << hint.title << hint.detail;
        for (const PermissionStepContent& step :
             {PermissionStepContent::accessibility(notched), PermissionStepContent::calendar(notched)})
            texts << step.purpose << step.caption;
        for (Kind kind : UnlocksScreen::kinds()) texts << PermissionsService::reason(kind, notched);
        EXPECT_EQ(texts.join(u' ').contains(QStringLiteral("notch"), Qt::CaseInsensitive), notched)
            << texts.join(u'|').toStdString();
    }

    // The tour's first beat under the line that says the island floats.
    h.model.setUsesNotchAttachedShape(false);
    controller.present(OnboardingStep::demo);
    auto* tour = qobject_cast<DemoScreen*>(view().screen());
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->introLine(), "No notch on this computer, so the island floats at the top of the screen");
    EXPECT_EQ(tour->displayCaption(), "This is your island");
    controller.apply(OnboardingCommand::show(OnboardingStep::unlocks));
    auto* unlocks = qobject_cast<UnlocksScreen*>(view().screen());
    ASSERT_TRUE(unlocks);
    EXPECT_EQ(unlocks->rowText(Kind::automation), PermissionsService::reason(Kind::automation, false));
    close();
}

// A grant this desktop has no prompt for shows the settings behind the wizard (how the window
// manager stacks them is tested under openbox), and the row says what to do instead of
// repeating what the permission is for.
TEST_F(OnboardingWindowTest, GrantOnTheLastStepOpensTheSettingsBehindAndSaysWhatToDo)
{
    QStringList inFront;
    QStringList behind;
    h.model.openSettings = [&](std::optional<QString> page) { inFront << page.value_or(QString()); };
    h.model.openSettingsBehind = [&](std::optional<QString> page) { behind << page.value_or(QString()); };
    controller.present(OnboardingStep::unlocks);
    auto* screen = qobject_cast<UnlocksScreen*>(view().screen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->rowText(Kind::microphone), PermissionsService::reason(Kind::microphone, true));

    screen->grantButton(Kind::microphone)->click();
    EXPECT_EQ(behind, QStringList{"permissions"});
    EXPECT_TRUE(inFront.isEmpty());
    EXPECT_EQ(screen->rowText(Kind::microphone), PermissionsService::howToGrant(Kind::microphone));

    h.permissions.report(false, DesktopPermissions::Microphone::available, false);
    EXPECT_EQ(screen->rowText(Kind::microphone), PermissionsService::reason(Kind::microphone, true)) << "granted";
    close();
}

// A window manager asked to move the window once the button is up keeps it stuck to the
// pointer: the move is asked for only while the button is held and the pointer moves.
TEST_F(OnboardingWindowTest, TheBackgroundStartsAMoveOnlyWhileTheButtonIsHeld)
{
    int moves = 0;
    bool systemMoves = true;
    controller.startSystemMove = [&](QWindow&) {
        ++moves;
        return systemMoves;
    };
    controller.present(OnboardingStep::welcome);
    QWidget* window = controller.window();
    const QPoint at(8, 300);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(moves, 0) << "a click is no move";

    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QMouseEvent held(QEvent::MouseMove, QPointF(at + QPoint(1, 1)), QPointF(window->mapToGlobal(at + QPoint(1, 1))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(window, &held);
    EXPECT_EQ(moves, 0) << "within the drag distance";
    const QPoint far = at + QPoint(30, 12);
    QMouseEvent dragged(QEvent::MouseMove, QPointF(far), QPointF(window->mapToGlobal(far)), Qt::NoButton,
                        Qt::LeftButton, {});
    QApplication::sendEvent(window, &dragged);
    QApplication::sendEvent(window, &dragged);
    EXPECT_EQ(moves, 1) << "once per press";
    QTest::mouseRelease(window, Qt::LeftButton, {}, far);

    // A move that was queued before the release but handled after it starts nothing.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QApplication::sendEvent(window, &dragged);
    EXPECT_EQ(moves, 1);

    // Where the window system moves nothing, the window follows the pointer by hand.
    systemMoves = false;
    const QPoint before = window->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QApplication::sendEvent(window, &dragged);
    EXPECT_EQ(window->pos(), before + QPoint(30, 12));
    QTest::mouseRelease(window, Qt::LeftButton, {}, far);
    close();
}

TEST_F(OnboardingWindowTest, LeavingTheTourStepCancelsItAndComingBackResumes)
{
    controller.present(OnboardingStep::demo);
    DemoDirector& demo = h.model.demo();
    EXPECT_TRUE(demo.isRunning());
    auto* screen = qobject_cast<DemoScreen*>(view().screen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->counter(), "1 / 9");
    h.advance(6);
    screen->pressAdvance();
    EXPECT_EQ(demo.index(), 1);
    EXPECT_EQ(screen->counter(), "2 / 9");

    view().goBack();
    EXPECT_FALSE(demo.isRunning());
    EXPECT_FALSE(h.model.services().media().probeDisabled()) << "the services are restored";
    view().advance(OnboardingStep::welcome);  // the gate holds: no address yet
    controller.apply(OnboardingCommand::show(OnboardingStep::demo));
    EXPECT_EQ(demo.index(), 1) << "the tour resumes at the beat that was on show";

    // Walking to the end finishes the tour, which moves the wizard on.
    for (int i = 1; i < demo.total(); ++i) {
        h.advance(6);
        qobject_cast<DemoScreen*>(view().screen())->pressAdvance();
    }
    EXPECT_EQ(view().step(), OnboardingStep::accessibility);
    EXPECT_TRUE(demo.completed());
    close();
    EXPECT_FALSE(demo.hasPendingWork());
}

// Next moves on at every press, also while a beat's peek or card is still on its way in: nine
// presses 0.8 s apart walk the whole tour, and the last one's "Finish" moves the wizard on.
TEST_F(OnboardingWindowTest, EveryPressOnNextCountsWhileTheBeatsPlay)
{
    controller.present(OnboardingStep::demo);
    DemoDirector& demo = h.model.demo();
    for (int press = 1; press <= demo.total(); ++press) {
        h.advance(0.8);
        auto* screen = qobject_cast<DemoScreen*>(view().screen());
        ASSERT_TRUE(screen) << press;
        EXPECT_FALSE(demo.canAdvance()) << "the beat still plays";
        QTest::mouseClick(&screen->advanceButton(), Qt::LeftButton);
        if (press < demo.total()) {
            EXPECT_EQ(demo.index(), press);
        }
    }
    EXPECT_TRUE(demo.completed());
    EXPECT_EQ(view().step(), OnboardingStep::accessibility);
    close();
}

}  // namespace
