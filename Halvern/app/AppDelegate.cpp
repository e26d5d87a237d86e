#include "app/AppDelegate.h"
#include "app/FirstFrame.h"

#include "agents/AgentPermissionService.h"
#include "app/AppBus.h"
#include "app/AppLog.h"
#include "app/AppRelaunch.h"
#include "foundation/SettingsStore.h"
#include "platform/IdleTime.h"
#include "platform/linux/DesktopIdleTime.h"
#include "platform/PanelTray.h"
#include "platform/PanelWindowSystem.h"
#include "foundation/AppSettings.h"
#include "app/LaunchExperience.h"
#include "app/MenuBarExtra.h"
#include "onboarding/OnboardingWindowController.h"
#include "shell/kit/FontFaces.h"
#include "platform/AddressBookPhotos.h"
#include "platform/AppBannerSwitches.h"
#include "platform/CalendarServer.h"
#include "platform/eds/MailProviders.h"
#include "platform/ActiveWindow.h"
#include "platform/WindowKeystrokes.h"
#include "platform/WindowList.h"
#include "platform/Clipboard.h"
#include "platform/AudioOutput.h"
#include "platform/BluetoothDevices.h"
#include "platform/MediaPlayers.h"
#include "platform/NotificationMonitor.h"
#include "calendar/CalendarFileStore.h"
#include "calendar/ServerCalendarExpander.h"
#include "platform/Backlight.h"
#include "platform/CapsLockSource.h"
#include "platform/DoNotDisturbSource.h"
#include "platform/HotKeyGrab.h"
#include "platform/CaptureDeviceUse.h"
#include "platform/InputDeviceWatch.h"
#include "platform/DesktopPermissions.h"
#include "platform/MediaKeyGrab.h"
#include "platform/ModifierKeySource.h"
#include "platform/NearbyDevices.h"
#include "platform/PositionSource.h"
#include "platform/PowerSource.h"
#include "platform/SessionEvents.h"
#include "platform/linux/DBusSessionEvents.h"
#include "platform/TouchpadGestures.h"
#include "sensing/BluetoothBatteryReader.h"
#include "sensing/PermissionsService.h"
#include "sensing/SoundEffects.h"
#include "settings/SettingsWindow.h"
#include "tray/TrayStore.h"
#include "updates/CheckInService.h"
#include "updates/UpdateService.h"
#include "platform/linux/LinuxDesktopShell.h"

#include <QApplication>
#include <QDir>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// What the app uses of this desktop.
struct AppDelegate::Desktop {
    explicit Desktop(Scheduler& scheduler)
        : bluetoothDevices(BluetoothDevices::create())
        , batteryReader(scheduler, *bluetoothDevices)
        , audio(AudioOutput::create())
        , backlight(Backlight::create())
        , mediaKeyGrab(MediaKeyGrab::create())
        , capsLock(CapsLockSource::create())
        , hotKeyGrab(HotKeyGrab::create())
        , modifierKeys(ModifierKeySource::create())
        , doNotDisturb(DoNotDisturbSource::create())
        , bannerSwitches(AppBannerSwitches::create())
        , power(PowerSource::create())
        , captureDevices(CaptureDeviceUse::create())
        , touchpadGestures(TouchpadGestures::create())
        , inputDevices(InputDeviceWatch::create())
        , permissions(DesktopPermissions::create())
        , activeWindow(ActiveWindow::create())
        , mediaPlayers(MediaPlayers::create())
        , position(PositionSource::create())
        , calendarFiles(scheduler, CalendarLocations::fromEnvironment(AppSettings::shared().calendarSourcePaths()))
        , calendarServer(CalendarServer::create(calendarExpander))
        , addressBooks(AddressBookPhotos::create())
        , clipboard(Clipboard::create())
        , windowList(WindowList::create())
        , windowKeystrokes(WindowKeystrokes::create())
        , notificationMonitor(NotificationMonitor::create())
        , nearbyDevices(NearbyDevices::create())
    {
        platform.sounds = &sounds;
        platform.batteryReader = &batteryReader;
        platform.services.state = &AppSettings::shared().defaults();
        platform.services.session = &session;
        platform.desktop = &shell;
        platform.checksDropsOnWorker = true;
        platform.services.audio = audio.get();
        platform.services.backlight = backlight.get();
        platform.services.mediaKeyGrab = mediaKeyGrab.get();
        platform.services.capsLock = capsLock.get();
        platform.services.hotKeyGrab = hotKeyGrab.get();
        platform.services.modifierKeys = modifierKeys.get();
        platform.services.doNotDisturb = doNotDisturb.get();
        platform.services.bannerSwitches = bannerSwitches.get();
        platform.services.trayFolder = TrayStore::defaultFolder();
        platform.services.agentHome = QDir::homePath();
        platform.services.agentPermissionFolder = AgentPermissionService::defaultRequestFolder();
        platform.services.power = power.get();
        platform.services.captureDevices = captureDevices.get();
        platform.services.touchpadGestures = touchpadGestures.get();
        platform.services.inputDevices = inputDevices.get();
        platform.services.permissions = permissions.get();
        platform.services.bluetoothDevices = bluetoothDevices.get();
        platform.services.activeWindow = activeWindow.get();
        platform.services.mediaPlayers = mediaPlayers.get();
        platform.services.position = position.get();
        platform.services.calendarFiles = &calendarFiles;
        platform.services.calendarServer = calendarServer.get();
        platform.services.addressBooks = addressBooks.get();
        platform.services.clipboard = clipboard.get();
        platform.services.windowList = windowList.get();
        platform.services.windowKeystrokes = windowKeystrokes.get();
        platform.services.notificationMonitor = notificationMonitor.get();
        platform.services.nearbyDevices = nearbyDevices.get();
    }

    ResourceSoundEffects sounds;
    std::unique_ptr<BluetoothDevices> bluetoothDevices;
    BlueZBatteryReader batteryReader;
    DBusSessionEvents session;
    LinuxDesktopShell shell;
    std::unique_ptr<AudioOutput> audio;
    std::unique_ptr<Backlight> backlight;
    std::unique_ptr<MediaKeyGrab> mediaKeyGrab;
    std::unique_ptr<CapsLockSource> capsLock;
    std::unique_ptr<HotKeyGrab> hotKeyGrab;
    std::unique_ptr<ModifierKeySource> modifierKeys;
    std::unique_ptr<DoNotDisturbSource> doNotDisturb;
    std::unique_ptr<AppBannerSwitches> bannerSwitches;
    std::unique_ptr<PowerSource> power;
    std::unique_ptr<CaptureDeviceUse> captureDevices;
    std::unique_ptr<TouchpadGestures> touchpadGestures;
    std::unique_ptr<InputDeviceWatch> inputDevices;
    std::unique_ptr<DesktopPermissions> permissions;
    std::unique_ptr<ActiveWindow> activeWindow;
    std::unique_ptr<MediaPlayers> mediaPlayers;
    std::unique_ptr<PositionSource> position;
    CalendarFileStore calendarFiles;
    ServerCalendarExpander calendarExpander;
    std::unique_ptr<CalendarServer> calendarServer;
    std::unique_ptr<AddressBookPhotos> addressBooks;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<WindowList> windowList;
    std::unique_ptr<WindowKeystrokes> windowKeystrokes;
    std::unique_ptr<NotificationMonitor> notificationMonitor;
    std::unique_ptr<NearbyDevices> nearbyDevices;
    DesktopIdleTime idleTime;
    AppModel::Platform platform;
};

AppDelegate::AppDelegate(Scheduler& scheduler, const QStringList& arguments, IslandFactory makeIsland)
    : AppDelegate(std::make_unique<Desktop>(scheduler), AppSettings::shared(), scheduler, {}, arguments,
                  std::move(makeIsland))
{
}

AppDelegate::AppDelegate(AppSettings& settings, Scheduler& scheduler, AppModel::Platform platform,
                         const QStringList& arguments, IslandFactory makeIsland)
    : AppDelegate(nullptr, settings, scheduler, std::move(platform), arguments, std::move(makeIsland))
{
}

AppDelegate::AppDelegate(std::unique_ptr<Desktop> desktop, AppSettings& settings, Scheduler& scheduler,
                         AppModel::Platform platform, const QStringList& arguments, IslandFactory makeIsland)
    : desktop_(std::move(desktop))
    , platform_(desktop_ ? desktop_->platform : std::move(platform))
    , settings_(settings)
    , scheduler_(scheduler)
    , state_(*platform_.services.state)
    , launchArguments_(LaunchArguments::parse(arguments))
    , pendingOnboardingStep_(launchArguments_.onboardingStep)
    , makeIsland_(std::move(makeIsland))
    , model_(std::make_unique<AppModel>(settings_, scheduler_, platform_))
    , onboarding_(std::make_unique<OnboardingWindowController>(*model_))
{
    model_->openSettings = [this](std::optional<QString> page) { openSettings(page); };
    model_->openSettingsBehind = [this](std::optional<QString> page) { openSettingsBehind(page); };
    model_->showWelcome = [this] { presentOnboarding(OnboardingStep::welcome); };
    // A forced update waits while the settings or the onboarding window is open; the island's
    // own panel does not count.
    model_->services().updates().setAppIsBusy([this] { return hasVisibleWindows(); });
    model_->services().updates().setRelaunch(&AppRelaunch::relaunchProgram);
    onboarding_->relaunch = [](const QStringList& arguments) { AppRelaunch::relaunch(arguments); };
    onboarding_->checkInEmail = [this](const QString& address) {
        CheckInService(state_, {&model_->services().updates().network(), settings_.webServiceBaseURL()})
            .post(QStringLiteral("email"), address);
    };
    if (desktop_) {
        model_->services().updates().setIdleSeconds(
            [idle = &desktop_->idleTime] { return idle->idleSeconds().value_or(0); });
        onboarding_->hasCompositor = [] { return PanelWindowSystem::create()->hasCompositor(); };
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    }
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (!makeIsland_) {
        finishLaunching();
        return;
    }
    island_ = makeIsland_(*model_);
    // The island shows first: the services' connections to the desktop, the menu's and what
    // they read would otherwise stand between the launch and its first frame.
    firstFrame_ = std::make_unique<FirstFrame>(scheduler_, firstFrameWait, [this] { finishLaunching(); });
}

bool AppDelegate::isWaitingForFirstFrame() const { return firstFrame_ && firstFrame_->isWaiting(); }

void AppDelegate::finishLaunching()
{
    model_->start();
    // No address book was asked for its sources yet: the programs the app starts never see the
    // variable.
    MailProviders::takeBack();
    menuBar_ = std::make_unique<MenuBarExtra>(*model_, desktop_ ? PanelTray::create() : nullptr);
    handleDebugLaunchArguments();
    launchTask_ = scheduler_.after(launchRoutingDelay, [this] {
        if (didRouteLaunch_) return;
        didRouteLaunch_ = true;
        presentLaunchExperience();
    });
    if (!launchArguments_.urls.isEmpty()) openURLs(launchArguments_.urls);
    restMemory_.use();
    // Only a resting island lets go: what a shown island draws with, or a compact one counting
    // the seconds, stays until it rests again.
    connect(model_.get(), &AppModel::presentationChanged, this, &AppDelegate::followRest);
    connect(model_.get(), &AppModel::compactAccessoryChanged, this, &AppDelegate::followRest);
}

void AppDelegate::followRest()
{
    if (model_->presentation().isCompact() && !accessoryCounts(model_->compactAccessory())) {
        restMemory_.use();
    } else {
        restMemory_.cancel();
    }
}

void AppDelegate::letGoWhileResting()
{
    model_->services().letGoOfViewCaches();
    // The icons and the font faces the views drew, which Qt keeps for their next paint.
    QPixmapCache::clear();
    FontFaces::letGo();
    IdleRelease::returnFreeMemory();
}

void AppDelegate::serve(AppBus& bus)
{
    connect(&bus, &AppBus::launchRequested, this, &AppDelegate::handleLaunchRequest);
    connect(&bus, &AppBus::openSettingsRequested, this, &AppDelegate::openSettings);
    connect(&bus, &AppBus::onboardingCommandReceived, this,
            [this](const OnboardingCommand& command) { onboarding_->apply(command); });
}

void AppDelegate::handleLaunchRequest(const QStringList& arguments)
{
    const QStringList urls = LaunchArguments::parse(arguments).urls;
    if (urls.isEmpty()) {
        reopen();
    } else {
        openURLs(urls);
    }
}

void AppDelegate::openURLs(const QStringList& urls)
{
    if (std::none_of(urls.begin(), urls.end(), [](const QString& url) { return LaunchArguments::isAppURL(url); })) {
        return;
    }
    qCInfo(lcApp) << "opened by a lumeva URL";
    activate();
    if (didRouteLaunch_) model_->greetings().greet();
}

void AppDelegate::reopen()
{
    qCInfo(lcApp) << "opened again";
    activate();
    if (hasVisibleWindows()) return;
    if (settings_.hasCompletedOnboarding()) {
        openSettings(std::nullopt);
    } else {
        presentLaunchExperience();
    }
}

void AppDelegate::openSettings(const std::optional<QString>& page)
{
    SettingsWindow& window = showSettings(page, true);
    window.raise();
    window.activateWindow();
}

void AppDelegate::openSettingsBehind(const std::optional<QString>& page)
{
    // A window manager that prevents focus stealing refuses to hand the keyboard back to a window
    // that just lost it, so the settings never take it. It may still stack the new window on
    // top: the window the user is in, which holds the keyboard, rises back above it.
    QWidget* front = QApplication::activeWindow();
    SettingsWindow& window = showSettings(page, false);
    if (front && front != &window) front->raise();
}

SettingsWindow& AppDelegate::showSettings(const std::optional<QString>& page, bool takeKeyboard)
{
    if (page) model_->setPendingSettingsPage(page);
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(*model_);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            settingsWindow_->move(screen->availableGeometry().center() - settingsWindow_->rect().center());
        }
    }
    // Read when the window is mapped: without the keyboard it asks the window manager for none.
    settingsWindow_->setAttribute(Qt::WA_ShowWithoutActivating, !takeKeyboard);
    settingsWindow_->show();
    return *settingsWindow_;
}

void AppDelegate::presentOnboarding(OnboardingStep step) { onboarding_->present(step); }

void AppDelegate::applicationWillTerminate()
{
    if (terminated_) return;
    terminated_ = true;
    // The model first: a check-in it still owes marks the run as unfinished, which the clean
    // exit then overrides.
    model_->stop();
    CheckInService(state_).recordCleanExit();
    state_.sync();
}

void AppDelegate::presentLaunchExperience()
{
    const std::optional<QVariant> stored =
        state_.contains(onboardingResumeStepKey) ? std::optional(state_.value(onboardingResumeStepKey)) : std::nullopt;
    const LaunchExperience experience =
        routeLaunch(pendingOnboardingStep_, launchArguments_, settings_.hasCompletedOnboarding(), stored);
    pendingOnboardingStep_.reset();
    switch (experience.kind) {
    case LaunchExperience::Kind::onboarding:
        qCInfo(lcApp) << "launch: onboarding at step" << name(experience.step);
        presentOnboarding(experience.step);
        return;
    case LaunchExperience::Kind::endOnboardingAndGreet:
        qCInfo(lcApp) << "launch: the stored resume step ends onboarding";
        state_.remove(onboardingResumeStepKey);
        settings_.setHasCompletedOnboarding(true);
        break;
    case LaunchExperience::Kind::greeting: break;
    }
    model_->greetings().greet();
}

void AppDelegate::handleDebugLaunchArguments()
{
    const std::optional<PermissionsService::Kind> kind = launchArguments_.requestedPermission;
    if (!kind) return;
    permissionTask_ = scheduler_.after(permissionRequestDelay, [this, kind = *kind] {
        qCInfo(lcApp) << "requesting the permission" << PermissionsService::rawValue(kind);
        permissionRequester_ = model_->makePermissionsService();
        permissionRequester_->request(kind);
    });
}

void AppDelegate::activate()
{
    for (QWidget* window : {static_cast<QWidget*>(settingsWindow_.get()), onboarding_->window()}) {
        if (!window || !window->isVisible()) continue;
        window->raise();
        window->activateWindow();
    }
}

bool AppDelegate::hasVisibleWindows() const
{
    const QWidget* onboardingWindow = onboarding_->window();
    return (settingsWindow_ && settingsWindow_->isVisible()) || (onboardingWindow && onboardingWindow->isVisible());
}
