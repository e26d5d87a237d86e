#pragma once

#include "core/AppModel.h"
#include "app/LaunchArguments.h"
#include "foundation/IdleRelease.h"
#include "foundation/Scheduler.h"
#include "onboarding/OnboardingStep.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppBus;
class AppSettings;
class FirstFrame;
class MenuBarExtra;
class OnboardingWindowController;
class PermissionsService;
class SettingsWindow;

// The app's life on the desktop: it owns the model, shows the island, starts the model, acts
// on the launch switches, routes the launch experience once (the wizard on a first run, a
// greeting otherwise), answers later launches (a "lumeva:" URL, or opening the app again) and
// the open-settings channel, and ends the run cleanly.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // Builds the island's window for the model. The app's one choice of it is in main.
    using IslandFactory = std::function<std::unique_ptr<QObject>(AppModel&)>;

    // Seconds after launch at which the launch experience is routed, and the permission of
    // "--request-permission" requested.
    static constexpr double launchRoutingDelay = 2.5;
    static constexpr double permissionRequestDelay = 1.5;
    // Seconds the services, the menu and the launch's routing wait for the island's first
    // frame at most.
    static constexpr double firstFrameWait = 1.0;
    // Seconds the island rests (compact, from launch or after it was shown) before the memory
    // let go of meanwhile is handed back to the system.
    static constexpr double restMemoryDelay = 15;

    // The app on this desktop: the user's settings file (also for the app's own state keys),
    // the session's lock and wake events, the Bluetooth devices and their batteries.
    // `arguments` are the launch's arguments after the program's name.
    AppDelegate(Scheduler& scheduler, const QStringList& arguments, IslandFactory makeIsland);
    // The app on the given store, clock and platform; `platform.services.state` also keeps the resume
    // step and the clean-exit mark.
    AppDelegate(AppSettings& settings, Scheduler& scheduler, AppModel::Platform platform, const QStringList& arguments,
                IslandFactory makeIsland = {});
    ~AppDelegate() override;

    AppModel& model() const { return *model_; }

    // Shows the island and, once its first frame is on screen (nothing else comes before it),
    // starts the model and the menu, requests the permission of "--request-permission" 1.5 s
    // later, routes the launch experience 2.5 s later, and opens the URLs the launch carries.
    // From then on, whenever the island has rested 15 s (at launch too), the memory freed
    // meanwhile goes back to the system. Without an island all this happens at once.
    void applicationDidFinishLaunching();
    // Whether the launch waits for the island's first frame.
    bool isWaitingForFirstFrame() const;
    // Answers the later launches and the open-settings requests that reach `bus`.
    void serve(AppBus& bus);
    // A later launch's arguments: its URLs are opened; without URLs it reopens the app.
    void handleLaunchRequest(const QStringList& arguments);
    // URLs handed to the app: the first of the app's own scheme activates the app and, once
    // the launch has been routed, greets. Other URLs do nothing.
    void openURLs(const QStringList& urls);
    // The app was opened again: brings its windows to the front, or else opens the settings
    // (onboarding complete) or the launch experience (incomplete).
    void reopen();
    // Opens the settings window, at `page` when given (a name it may not know), in front.
    void openSettings(const std::optional<QString>& page);
    // Opens it without taking the keyboard, under the app's window the user is in.
    void openSettingsBehind(const std::optional<QString>& page);
    void presentOnboarding(OnboardingStep step);
    // Records the clean exit and stops the model; once. Runs when the application quits.
    void applicationWillTerminate();

    bool didRouteLaunch() const { return didRouteLaunch_; }
    const IdleRelease& restMemoryRelease() const { return restMemory_; }
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
    OnboardingWindowController& onboarding() const { return *onboarding_; }
    MenuBarExtra* menuBarExtra() const { return menuBar_.get(); }
    // The service made for "--request-permission", once it has asked.
    PermissionsService* permissionRequester() const { return permissionRequester_.get(); }

private:
    struct Desktop;

    AppDelegate(std::unique_ptr<Desktop> desktop, AppSettings& settings, Scheduler& scheduler,
                AppModel::Platform platform, const QStringList& arguments, IslandFactory makeIsland);

    // What the launch does once the island is on screen.
    void finishLaunching();
    void presentLaunchExperience();
    // Shows the settings window at `page`, creating it the first time.
    SettingsWindow& showSettings(const std::optional<QString>& page, bool takeKeyboard);
    void handleDebugLaunchArguments();
    void activate();
    bool hasVisibleWindows() const;
    void followRest();
    void letGoWhileResting();

    std::unique_ptr<Desktop> desktop_;
    AppModel::Platform platform_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    SettingsStore& state_;
    LaunchArguments launchArguments_;
    std::optional<OnboardingStep> pendingOnboardingStep_;
    IslandFactory makeIsland_;
    bool didRouteLaunch_ = false;
    bool terminated_ = false;

    std::unique_ptr<AppModel> model_;
    std::unique_ptr<QObject> island_;
    std::unique_ptr<FirstFrame> firstFrame_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<OnboardingWindowController> onboarding_;
    std::unique_ptr<MenuBarExtra> menuBar_;
    std::unique_ptr<PermissionsService> permissionRequester_;
    TaskHandle permissionTask_;
    TaskHandle launchTask_;
    // What start-up, a card, the tray or a peek allocated and let go of goes back to the system
    // once the island rests, with the pictures only an open view needs: the allocator would
    // otherwise keep it.
    IdleRelease restMemory_{scheduler_, [this] { letGoWhileResting(); }, restMemoryDelay};
};
