#pragma once

#include "core/AgentController.h"
#include "core/AppServices.h"
#include "core/CompactAccessory.h"
#include "core/DemoDirector.h"
#include "core/FileDropController.h"
#include "core/FlashBoard.h"
#include "core/GreetingController.h"
#include "core/IncomingCallController.h"
#include "core/IslandStage.h"
#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "core/TransientActivity.h"
#include "platform/DesktopShell.h"

#include <IslandCore/IslandActivity.h>
#include <IslandCore/IslandLayout.h>
#include <IslandCore/SwipeRecognisers.h>

#include "sensing/DeviceBatteryDetails.h"
#include "sensing/SoundEffects.h"
#include "skins/FrontmostApp.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/TrayItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class ActiveWindow;
class AppSettings;

class CapsLockMonitor;
class FocusModeMonitor;
class HotKeyService;
class MediaKeyInterceptor;
class ModifierChordMonitor;
class NotificationBannerObserver;
class QuickReplyEngine;
class ContactPhotoProvider;
class TextInserter;
class ScreenCaptureMonitor;
class AudioOutput;
class Backlight;
class TrackpadGestureService;
struct CapturedBanner;
struct IslandNotification;
class BluetoothBatteryReader;
class BluetoothConnectionMonitor;
class CalendarService;
class CallSessionMonitor;
class DownloadsMonitor;
class FocusTimerService;
class FrontmostAppMonitor;
class HIDDeviceMonitor;
class MediaRemoteService;
class NotificationInboxService;
class PrivacyUseMonitor;
class SystemTelemetryService;
class PermissionsService;
class TranscriptionService;
class TrayStore;
class UpdateService;
class WeatherService;

struct DeviceConnectionSnapshot;
struct MediaChange;
struct MediaState;
struct SystemTelemetryEvent;
enum class MediaKeyHUDKind;

// The one controller of the island: it owns the island's state and the services that feed
// it, decides what the island shows and reacts to events. It lives on the GUI thread and
// needs no window.
class AppModel final : public QObject, private IslandStage {
    Q_OBJECT
public:
    // What the model needs from the platform; tests hand in fakes.
    struct Platform {
        SoundEffects* sounds = nullptr;
        BluetoothBatteryReader* batteryReader = nullptr;
        DesktopShell* desktop = nullptr;  // the pointer among the screens, the file manager
        // Dragged and dropped files are looked at on a worker thread (the app) rather than at
        // once (tests).
        bool checksDropsOnWorker = false;
        // Handed to the services whole: their state keys, what the process may use, the session
        // (lock, unlock, wake and accent changes), the devices, the window in front, the media
        // players, the position and the calendar files.
        AppServices::Platform services = {};
    };

    AppModel(AppSettings& settings, Scheduler& scheduler, Platform platform, QObject* parent = nullptr);
    ~AppModel() override;

    AppSettings& settings() const { return settings_; }
    Scheduler& scheduler() const { return scheduler_; }
    // The window in front of the desktop; none when the platform gave none.
    ActiveWindow* activeWindow() const { return platform_.services.activeWindow; }

    // ---- Life ------------------------------------------------------------------------
    // Starts every service whose setting is on, the observers and the one-second tick; once.
    // The launch's check-in follows a second later, once the island is on screen.
    void start();
    // Stops every running service, removes the observers and the timers; a check-in still
    // waiting happens now.
    void stop();
    void toggleTranscription();
    // Capitalised words from the tray's texts, for dictation.
    QStringList trayVocabulary(int limit) const;
    // A settings page the settings window should move to, set by the open-settings channel.
    std::optional<QString> pendingSettingsPage() const { return pendingSettingsPage_; }
    void setPendingSettingsPage(std::optional<QString> page);

    // ---- Presentation ---------------------------------------------------------------
    island::IslandPresentation presentation() const override { return presentation_; }
    Spring presentationAnimation() const { return presentationAnimation_; }
    void setNextPresentationAnimation(std::optional<Spring> spring) { nextPresentationAnimation_ = spring; }
    island::IslandActivity selectedActivity() const { return selectedActivity_; }
    const std::optional<TransientActivity>& transientActivity() const override { return transientActivity_; }
    bool isHovered() const override { return isHovered_; }
    bool isPinnedOpen() const override { return isPinnedOpen_; }
    bool isRunning() const override { return isRunning_; }
    bool usesNotchAttachedShape() const { return usesNotchAttachedShape_; }
    double compactNotchWidth() const { return compactNotchWidth_; }
    double physicalNotchHeight() const { return physicalNotchHeight_; }
    // Both announce a change only when the value differs.
    void setUsesNotchAttachedShape(bool attached);
    void setNotchMetrics(double compactWidth, double notchHeight);

    using TransientRequest = ::TransientRequest;
    void presentTransient(const TransientRequest& request) override;
    void setHovered(bool hovered);
    // A tap on the resting island. Before the model runs the app in front is not known yet: an
    // island opened then follows it once the model runs.
    void togglePinned();
    void open();
    void collapse();
    void closeExpanded() override;
    void select(island::IslandActivity activity);
    void cycleExpandedActivity();
    void openFromPeek(island::IslandActivity activity);
    void openAirDropActivity();
    void openNotificationsActivity();
    double islandExtraHeight() const;
    // The island's size for the current presentation, extra height included; announced by
    // `islandDimensionsChanged` whenever anything it depends on changes it.
    island::IslandDimensions islandDimensions() const;

    // ---- Compact accessory ----------------------------------------------------------
    CompactAccessory compactAccessory() const { return compactAccessory_; }
    void refreshCompactAccessory() override;
    void reportFlankWidths(const FlankKey& key, double left, double right);
    const std::unordered_map<FlankKey, FlankPair>& measuredFlanks() const { return measuredFlanks_; }
    std::optional<FlankPair> islandFlanks() const;
    std::optional<double> accessoryShoulderWidth() const { return accessoryShoulder(compactAccessory_); }
    bool canSwapCallChipForAmbient() const;
    void setCallChipDemoted(bool demoted) { callChipDemoted_ = demoted; }
    std::optional<FrontmostApp> activeSkinApp() const override;

    // ---- System, device and media-key events ----------------------------------------
    void handleMediaKeyChange(MediaKeyHUDKind kind, double value, bool atLimit);
    void handleSystemEvent(const SystemTelemetryEvent& event);
    void handleMediaChange(const MediaChange& change);
    void handleDeviceConnection(const DeviceConnectionSnapshot& device);
    void setScreenLocked(bool locked);
    void noteScreenLock(bool locked);
    bool isScreenLocked() const { return isScreenLocked_; }
    // Whether the desktop asks for less motion: ornamental animations hold still.
    bool reduceMotion() const { return reduceMotion_; }
    bool systemScreenLocked() const override { return systemScreenLocked_; }
    const std::optional<DeviceBatteryDetails>& connectedDeviceBattery() const { return connectedDeviceBattery_; }

    // ---- Flashes --------------------------------------------------------------------
    void flashCapsLock(bool on);
    void flashDND(bool on);
    void flashTrayCapture(const TrayItem& item);
    void flashUpdate(const QString& version);
    // The flashes on show (Caps Lock, Do Not Disturb, a tray capture, an update) and the
    // quick-reveal window after a capture.
    FlashBoard& flashes() { return flashes_; }

    // ---- Notifications and coding agents ------------------------------------------------
    void pushBanner(const CapturedBanner& banner);
    // The agent the island shows and the permission requests it answers.
    AgentController& agents() { return agents_; }

    // ---- Hooks the app fills in -----------------------------------------------------
    // Opens the settings window, on the given page when there is one.
    std::function<void(std::optional<QString> page)> openSettings;
    // Opens it without taking the keyboard, under the window the user is in, which stays in
    // front (the welcome window showing what to do on the page it opened).
    std::function<void(std::optional<QString> page)> openSettingsBehind;
    // Opens the welcome window.
    std::function<void()> showWelcome;
    // Whether the app's menu has a status icon in the desktop's panel; while it has none the
    // island's own context menu carries the app's commands.
    bool hasPanelMenu() const { return hasPanelMenu_; }
    void setHasPanelMenu(bool shown) { hasPanelMenu_ = shown; }

    // ---- Settings previews and the incoming call -----------------------------------------
    // Resets the island and shows the activity as a real event would, with live or sample content.
    void showForPreview(island::IslandActivity activity);
    // The ringing call of the incoming-call card.
    IncomingCallController& incomingCalls() { return incomingCalls_; }

    // ---- File drops and transfers ------------------------------------------------------
    FileDropController& drops() { return drops_; }
    using DropZoneKind = FileDropController::Zone;
    void airDropTrayItem(const QList<QUrl>& urls);
    void revealAirDropFiles();
    // Shows the files that still exist selected in the desktop's file manager.
    void revealFiles(const QList<QUrl>& files);
    // The AirDrop peek for a transfer's state.
    void showAirDropHUD(const AirDropSnapshot& snapshot);

    // ---- Swipe, hot-key and pointer openers -------------------------------------------
    using PointerScene = DesktopShell::PointerScene;
    // Whether the pointer lies in the notch area of the screen it is on.
    bool isPointerOverNotch() const;
    // Toggles the tray open or closed (the tray hot key, the modifier chord, the notch swipe).
    void openTrayFromHotKey();
    // A swipe down during the quick-reveal window: a double swipe opens the tray.
    void registerCaptureWindowSwipeDown();
    // A swipe down while the call chip can give way: a double swipe swaps it.
    void registerCallChipSwipeDown();
    // A single swipe down: opens the island on what it shows.
    void openFromSwipe();
    // Control + swipe down: opens the tray.
    void openTrayFromSwipe();
    // A swipe up: closes the island.
    void closeFromSwipe();
    bool isCallChipDemoted() const { return callChipDemoted_; }

    // ---- Greetings and onboarding ----------------------------------------------------
    // The greetings (the launch's once it has been routed), the onboarding window's progress,
    // and the glow under the notch when onboarding is finished.
    GreetingController& greetings() { return greetings_; }
    // The guided tour of the welcome window; while it runs the onboarding hello stays away.
    DemoDirector& demo() { return *demo_; }
    // The app's own state keys (the wizard's resume step among them); none without a store.
    SettingsStore* stateKeys() const { return platform_.services.state; }

    // ---- Services -------------------------------------------------------------------
    AppServices& services() { return services_; }
    // Where a permissions service opens its settings page: in front, or behind the window the
    // user is in.
    enum class SettingsPlacement { front, behind };
    // A permissions service of its own for one user (onboarding, the settings page, the launch
    // switch), reading this desktop and calendar; its pages open through `openSettings`, or
    // `openSettingsBehind`.
    std::unique_ptr<PermissionsService> makePermissionsService(SettingsPlacement placement = SettingsPlacement::front);

signals:
    void presentationChanged(island::IslandPresentation presentation);
    // The tray opened by openTrayFromHotKey: by the user, though no click on the island.
    void trayOpenedByHotKey();
    void selectedActivityChanged(island::IslandActivity activity);
    void transientActivityChanged();
    void isHoveredChanged(bool hovered);
    void isPinnedOpenChanged(bool pinned);
    void isRunningChanged(bool running);
    void usesNotchAttachedShapeChanged(bool attached);
    void notchMetricsChanged();
    void compactAccessoryChanged(CompactAccessory accessory);
    void measuredFlanksChanged();
    void isScreenLockedChanged(bool locked);
    void connectedDeviceBatteryChanged();
    void flashesChanged();
    // The guided tour started or stopped.
    void demoRunningChanged(bool running);
    // The desktop's accent colour, read at start and on every change (none when the desktop
    // sets none): the island's theme takes it and the views redraw.
    void accentColorChanged(const std::optional<QColor>& accent);
    void reduceMotionChanged(bool reduce);
    void pendingSettingsPageChanged();
    void islandDimensionsChanged(island::IslandDimensions dimensions);

private:
    void setPresentation(island::IslandPresentation presentation);
    void setTransientActivity(std::optional<TransientActivity> activity);
    void setSelectedActivity(island::IslandActivity activity);
    void setPinnedOpen(bool pinned);
    void endPeek();
    void removePeek() override;
    void expandPinned(island::IslandActivity activity, bool tick) override;
    bool lockAllows(island::IslandActivity activity) const override;
    island::IslandActivity openTarget() const;
    void presentPreviewPeek(island::IslandActivity activity);
    double playedFraction(const MediaState& state) const;
    void handleCloudSharePhaseChange();
    void dismissUpdateChip();
    void registerDeferredSwipeDown(std::function<void()> onDouble);
    Spring traySpring() const;
    std::vector<island::IslandActivity> enabledExpandedActivities() const;
    bool isMediaPlaying() const;
    bool isResting() const;

    std::optional<CompactAccessory> ambientAccessory() const;
    void playCue(SoundEffects::Cue cue);
    void wireFlashes();
    void wireGreetings();
    void wireDrops();
    void wireServices();
    void subscribe();
    void tick();
    void checkIn();
    void handleIncomingNotification(const IslandNotification& notification);
    // An update of a notification in the inbox replaces its text there; false when it has gone.
    bool replaceNotification(const CapturedBanner& banner);
    // A photo the address books found late goes to the sender's entries that show initials.
    void showContactPhoto(const QString& sender, const QImage& photo);
    void expireSeenNotifications();
    void presentFocusTransient(const QString& title, const QString& subtitle, double value);
    void applyLockScreenSettings();
    void watchIslandDimensions();
    void updateIslandDimensions();
    void fetchDeviceBattery(const QString& deviceName, bool retryIfMissing);
    void setConnectedDeviceBattery(std::optional<DeviceBatteryDetails> details);

    AppSettings& settings_;
    Scheduler& scheduler_;
    Platform platform_;

    island::IslandPresentation presentation_ = island::IslandPresentation::compact();
    Spring presentationAnimation_;
    std::optional<Spring> nextPresentationAnimation_;
    island::IslandActivity selectedActivity_ = island::IslandActivity::home;
    std::optional<TransientActivity> transientActivity_;
    bool isHovered_ = false;
    bool isPinnedOpen_ = false;
    bool isRunning_ = false;
    // What a tap opened before the model ran, before the app in front was known.
    std::optional<island::IslandActivity> openedBeforeRunning_;
    bool usesNotchAttachedShape_ = true;
    double compactNotchWidth_ = island::IslandLayout::defaultCompactWidth;
    double physicalNotchHeight_ = island::IslandLayout::defaultNotchHeight;
    std::int64_t hudSequence_ = 0;
    TaskHandle dismissTask_;
    TaskHandle hoverTask_;
    TaskHandle refreshTask_;
    island::ActivityArbiter arbiter_;
    island::IslandDimensions lastDimensions_;

    CompactAccessory compactAccessory_ = CompactAccessory::none;
    std::unordered_map<FlankKey, FlankPair> measuredFlanks_;
    bool callChipDemoted_ = false;

    bool hasPanelMenu_ = false;
    bool isScreenLocked_ = false;
    bool reduceMotion_ = false;
    bool systemScreenLocked_ = false;
    double deviceConnectionShieldUntil_ = -1e300;  // continuous clock
    std::optional<DeviceBatteryDetails> connectedDeviceBattery_;
    TaskHandle batteryFetchTask_;
    std::uint64_t batteryFetchGeneration_ = 0;

    FlashBoard flashes_;

    IncomingCallController incomingCalls_;
    FileDropController drops_;
    std::optional<CloudShareService::Phase> lastCloudSharePhase_;

    island::DoubleSwipeDetector doubleSwipeDetector_{0.3, 0.3};  // uptime clock
    TaskHandle pendingSingleSwipeTask_;

    std::vector<QMetaObject::Connection> sessionObservers_;
    TaskHandle tickTimer_;  // each second, only while the inbox holds notifications
    TaskHandle checkInTask_;
    TaskHandle backendTimer_;
    TaskHandle meetingEdge_;
    TaskHandle accessoryRefresh_;
    std::vector<QMetaObject::Connection> timerSources_;
    void refreshAccessorySoon();
    void followInbox();
    void armMeetingEdge();
    bool hasCheckedIn_ = false;

    GreetingController greetings_;
    std::optional<QString> pendingSettingsPage_;

    AppServices services_;
    AgentController agents_;
    std::unique_ptr<DemoDirector> demo_;
    // The tour's hold on the island and the services (AppModelDemo.cpp).
    DemoDirector::Stage demoStage();
};
