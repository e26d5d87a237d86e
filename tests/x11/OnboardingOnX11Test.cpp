#include "x11/IslandOnX11.h"

#include "app/AppDelegate.h"
#include "onboarding/OnboardingScreens.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowController.h"
#include "settings/SettingsWindow.h"
#include "support/PrivateWindowManager.h"
#include "support/TestWindowClient.h"

namespace {

// The welcome window and the settings window of the app under a real window manager (openbox),
// which prevents focus stealing as a user's desktop does: a window that asks to be raised or
// activated without the user's say is refused.
class OnboardingOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IslandOnX11::xServer())
            GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
        const QByteArray display = IslandOnX11::xServer()->displayName();
        windowManager.emplace(display);
        if (!windowManager->isRunning()) GTEST_SKIP() << windowManager->error().toStdString();
        hand.emplace(display);
        desktop.emplace(display);
        ASSERT_TRUE(hand->isOpen() && desktop->isOpen());
        h.settings.setWebServiceBaseURL(QString());
        app = std::make_unique<AppDelegate>(h.settings, h.scheduler, h.platform(), QStringList{});
    }

    void TearDown() override
    {
        if (!app) return;
        if (QWidget* window = app->onboarding().window()) window->close();
        if (app->settingsWindow()) app->settingsWindow()->close();
    }

    static xcb_window_t id(const QWidget& window) { return xcb_window_t(window.winId()); }

    // Whether the window manager has `front` active and stacked above `behind`.
    bool inFrontOf(const QWidget& front, const QWidget& behind)
    {
        const QList<xcb_window_t> stacking = desktop->stacking();
        const qsizetype upper = stacking.indexOf(id(front));
        const qsizetype lower = stacking.indexOf(id(behind));
        return desktop->activeWindow() == id(front) && lower >= 0 && upper > lower;
    }

    void click(const QWidget& widget)
    {
        hand->moveTo(widget.mapToGlobal(widget.rect().center()));
        hand->click(1);
    }

    AppModelHarness h;
    std::optional<PrivateWindowManager> windowManager;
    std::optional<XTestPointer> hand;
    std::optional<TestWindowClient> desktop;
    std::unique_ptr<AppDelegate> app;
};

// "Grant" for a permission this desktop has no prompt for shows the settings' permissions page;
// the welcome window, whose row now says what to do, stays in front and keeps the keyboard.
TEST_F(OnboardingOnX11, GrantLeavesTheWelcomeWindowInFrontOfTheSettings)
{
    OnboardingWindowController& onboarding = app->onboarding();
    onboarding.present(OnboardingStep::unlocks);
    QWidget* welcome = onboarding.window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->activeWindow() == id(*welcome); }, 5000));
    auto* unlocks = qobject_cast<UnlocksScreen*>(onboarding.view()->screen());
    ASSERT_TRUE(unlocks);
    OnboardingWideButton* grant = unlocks->grantButton(PermissionsService::Kind::microphone);
    ASSERT_TRUE(grant);

    click(*grant);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->settingsWindow() && app->settingsWindow()->isVisible(); }, 5000));
    const SettingsWindow& settings = *app->settingsWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->stacking().contains(id(settings)); }, 5000))
        << "the window manager takes the settings window on";
    EXPECT_EQ(settings.selection(), SettingsPage::permissions);
    ASSERT_TRUE(windowManager->settle());
    EXPECT_TRUE(inFrontOf(*welcome, settings))
        << "active: " << desktop->activeWindow() << ", welcome " << id(*welcome) << ", settings " << id(settings);
    EXPECT_EQ(unlocks->rowText(PermissionsService::Kind::microphone),
              PermissionsService::howToGrant(PermissionsService::Kind::microphone));
}

}  // namespace
