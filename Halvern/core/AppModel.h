#pragma once

#include "core/CompactAccessory.h"
#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "core/TransientActivity.h"

#include <IslandCore/IslandActivity.h>
#include <IslandCore/IslandLayout.h>
#include <IslandCore/SwipeRecognisers.h>

#include "agents/AgentStatus.h"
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

class AppSettings;
class QSettings;

class AgentPermissionService;
class CapsLockMonitor;
class ClaudeUsageService;
class FocusModeMonitor;
class HotKeyService;
class MediaKeyInterceptor;
class ModifierChordMonitor;
class NotificationBannerObserver;
class NotificationDBReader;
class QuickReplyEngine;
class ContactPhotoProvider;
class TextInserter;
class ScreenCaptureMonitor;
class SessionEvents;
class TrackpadGestureService;
struct AgentPermissionRequest;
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
class TranscriptionService;
class TrayStore;
class UpdateService;
class WeatherService;

struct DeviceConnectionSnapshot;
struct MediaChange;
struct MediaState;
struct SystemTelemetryEvent;
enum class MediaKeyHUDKind;

// A ringing call: the caller as shown and where the call comes from.
struct IncomingCall {
    QString name;
    QString source;

    // Up to two initials: the first character of each of the name's first two words.
    QString initials() const;

    friend bool operator==(const IncomingCall&, const IncomingCall&) = default;
};

// The one controller of the island: it owns the island's state and the services that feed
// it, decides what the island shows and reacts to events. It lives on the GUI thread and
// needs no window.
class AppModel final : public QObject {
    Q_OBJECT
public:
    // What the model needs from the platform; tests hand in fakes.
    struct Platform {
        SoundEffects* sounds = nullptr;
        BluetoothBatteryReader* batteryReader = nullptr;
        QSettings* state = nullptr;  // the services' own state keys
        SessionEvents* session = nullptr;  // lock, unlock, wake and accent changes
        // Whether the notification database can be read; none reads it here.
        std::function<bool()> canReadNotificationDatabase = [] { return false; };
        // Whether the process may use the Bluetooth stack.
        bool canUseBluetooth = true;
    };

    AppModel(AppSettings& settings, Scheduler& scheduler, Platform platform, QObject* parent = nullptr);
    ~AppModel() override;

    AppSettings& settings() const { return settings_; }
    Scheduler& scheduler() const { return scheduler_; }

    // ---- Life ------------------------------------------------------------------------
    // Starts every service whose setting is on, the observers and the one-second tick; once.
    void start();
    // Stops every running service, removes the observers and the timers.
    void stop();
    void toggleTranscription();
    // Capitalised words from the tray's texts, for dictation.
    QStringList trayVocabulary(int limit) const;
    // Greets once the launch has been routed (the greeting peek).
    void greetOnLaunch();
    // A settings page the settings window should move to, set by the open-settings channel.
    std::optional<QString> pendingSettingsPage() const { return pendingSettingsPage_; }
    void setPendingSettingsPage(std::optional<QString> page);

    // ---- Presentation ---------------------------------------------------------------
    island::IslandPresentation presentation() const { return presentation_; }
    Spring presentationAnimation() const { return presentationAnimation_; }
    void setNextPresentationAnimation(std::optional<Spring> spring) { nextPresentationAnimation_ = spring; }
    island::IslandActivity selectedActivity() const { return selectedActivity_; }
    const std::optional<TransientActivity>& transientActivity() const { return transientActivity_; }
    bool isHovered() const { return isHovered_; }
    bool isPinnedOpen() const { return isPinnedOpen_; }
    bool isRunning() const { return isRunning_; }
    bool usesNotchAttachedShape() const { return usesNotchAttachedShape_; }
    double compactNotchWidth() const { return compactNotchWidth_; }
    double physicalNotchHeight() const { return physicalNotchHeight_; }
    // Both announce a change only when the value differs.
    void setUsesNotchAttachedShape(bool attached);
    void setNotchMetrics(double compactWidth, double notchHeight);

    struct TransientRequest {
        island::IslandActivity kind;
        QString title{};
        QString subtitle{};
        std::optional<double> value{};
        QString symbol{};
        bool atLimit = false;
        bool force = false;
        double duration = 0;
        std::optional<bool> deviceConnected{};
    };
    void presentTransient(const TransientRequest& request);
    void setHovered(bool hovered);
    void togglePinned();
    void open();
    void collapse();
    void closeExpanded();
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
    void refreshCompactAccessory();
    void reportFlankWidths(const FlankKey& key, double left, double right);
    const std::unordered_map<FlankKey, FlankPair>& measuredFlanks() const { return measuredFlanks_; }
    std::optional<FlankPair> islandFlanks() const;
    std::optional<double> accessoryShoulderWidth() const { return accessoryShoulder(compactAccessory_); }
    bool canSwapCallChipForAmbient() const;
    void setCallChipDemoted(bool demoted) { callChipDemoted_ = demoted; }
    std::optional<FrontmostApp> activeSkinApp() const;
    struct DisplayedAgent {
        FrontmostApp app;
        std::optional<AgentStatus> status;
    };
    std::optional<DisplayedAgent> displayedAgent() const;
    std::optional<AgentStatus> backgroundAgentStatus() const;
    std::optional<FrontmostApp> backgroundAgentApp() const;

    // ---- System, device and media-key events ----------------------------------------
    void handleMediaKeyChange(MediaKeyHUDKind kind, double value, bool atLimit);
    void handleSystemEvent(const SystemTelemetryEvent& event);
    void handleMediaChange(const MediaChange& change);
    void handleDeviceConnection(const DeviceConnectionSnapshot& device);
    void setScreenLocked(bool locked);
    void noteScreenLock(bool locked);
    bool isScreenLocked() const { return isScreenLocked_; }
    bool systemScreenLocked() const { return systemScreenLocked_; }
    const std::optional<DeviceBatteryDetails>& connectedDeviceBattery() const { return connectedDeviceBattery_; }

    // ---- Flashes --------------------------------------------------------------------
    void flashCapsLock(bool on);
    void flashDND(bool on);
    void flashTrayCapture(const TrayItem& item);
    void flashUpdate(const QString& version);
    std::optional<bool> capsFlash() const { return capsFlash_.value; }
    std::optional<bool> dndFlash() const { return dndFlash_.value; }
    const std::optional<TrayItem>& trayFlashItem() const { return trayFlash_.value; }
    std::optional<QString> updateFlash() const { return updateFlash_.value; }
    bool isInCaptureWindow() const;
    std::optional<QUuid> captureWindowItemID() const { return captureWindowItemID_; }

    // ---- Notifications and agent permission requests ----------------------------------
    void pushBanner(const CapturedBanner& banner);
    void answerPermission(const AgentPermissionRequest& request, bool allow);

    // ---- Hooks the app fills in -----------------------------------------------------
    // Opens the settings window, on the given page when there is one.
    std::function<void(std::optional<QString> page)> openSettings;
    // Whether the demo tour runs; the onboarding hello stays away meanwhile.
    std::function<bool()> isDemoRunning;

    // ---- Settings previews and the incoming call -----------------------------------------
    // Resets the island and shows the activity as a real event would, with live or sample content.
    void showForPreview(island::IslandActivity activity);
    // Opens the island pinned on the incoming-call card.
    void showIncomingCall(const QString& name, const QString& source);
    const std::optional<IncomingCall>& incomingCall() const { return incomingCall_; }

    // ---- File drops and transfers ------------------------------------------------------
    // The drop zones of the file-drop card, in their order on the card.
    enum class DropZoneKind { airDrop, link, tray };
    // Dropped files waiting for a zone's action; only existing local files and folders.
    const QList<QUrl>& pendingDropURLs() const { return pendingDropURLs_; }
    // Files being dragged over the island, for the card's preview (written by the drop delegate).
    const QList<QUrl>& draggingPreviewURLs() const { return draggingPreviewURLs_; }
    void setDraggingPreviewURLs(const QList<QUrl>& urls);
    std::optional<DropZoneKind> activeDropZone() const { return activeDropZone_; }
    std::optional<DropZoneKind> absorbingDropZone() const { return absorbingDropZone_; }
    // The zones' frames in the island's coordinates, recorded by the zone views.
    const std::map<DropZoneKind, QRectF>& dropZoneFrames() const { return dropZoneFrames_; }
    void setDropZoneFrame(DropZoneKind zone, const QRectF& frame);

    // Files are dragged near the island: it opens on the file-drop card.
    void beginFileDrag();
    // The drag left: the card closes shortly after unless files were dropped.
    void endFileDrag();
    void setActiveDropZone(std::optional<DropZoneKind> zone);
    // Files were let go, on a zone or elsewhere on the card.
    void completeDrop(const QList<QUrl>& urls, std::optional<DropZoneKind> zone);
    // Adds files to the pending drop and opens the file-drop card.
    void prepareFileDrop(const QList<QUrl>& urls);
    void beginAirDrop();
    void beginCloudShare();
    void stashPendingFiles();
    void airDropTrayItem(const QList<QUrl>& urls);
    void revealAirDropFiles();
    // The AirDrop peek for a transfer's state.
    void showAirDropHUD(const AirDropSnapshot& snapshot);
    // Shows files in the desktop's file manager; the file manager's D-Bus service when unset.
    std::function<void(const QList<QUrl>&)> revealInFileManager;

    // ---- Swipe, hot-key and pointer openers -------------------------------------------
    // Where the pointer is, among which screens (global logical pixels, y down).
    struct PointerScene {
        QPointF pointer;
        QList<QRectF> screenFrames;
        std::optional<QRectF> mainScreenFrame;
    };
    // Answers the pointer scene; the desktop's cursor and screens when unset.
    std::function<PointerScene()> pointerScene;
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

    // ---- Onboarding -----------------------------------------------------------------
    std::optional<double> onboardingProgress() const { return onboardingProgress_; }
    void setOnboardingProgress(std::optional<double> progress);
    // Shows the greeting when the onboarding window opens.
    void presentOnboardingHello();
    // The wizard is finished: the glow under the notch flares and fades, the island greets.
    void celebrateOnboardingSetup();
    bool isCelebratingOnboarding() const { return isCelebratingOnboarding_; }

    // How the glow under the notch moves to a new level: at once, easing out over a
    // duration, or on a spring.
    struct GlowTransition {
        enum class Kind { jump, easeOut, spring };
        Kind kind = Kind::jump;
        double duration = 0;  // easeOut
        Spring spring;        // spring

        static GlowTransition jump() { return {}; }
        static GlowTransition easeOut(double seconds) { return {Kind::easeOut, seconds, {}}; }
        static GlowTransition onSpring(Spring s) { return {Kind::spring, 0, s}; }
        friend bool operator==(const GlowTransition& a, const GlowTransition& b)
        {
            return a.kind == b.kind && a.duration == b.duration && a.spring.response == b.spring.response &&
                   a.spring.dampingFraction == b.spring.dampingFraction;
        }
    };
    // The flare of the glow: 1 normal, 2 flared, 0 faded; the view moves to it as
    // `onboardingGlowTransition` says.
    double onboardingGlowLevel() const { return onboardingGlowLevel_; }
    GlowTransition onboardingGlowTransition() const { return onboardingGlowTransition_; }

    // ---- Services -------------------------------------------------------------------
    SystemTelemetryService& systemTelemetry();
    MediaRemoteService& media();
    BluetoothConnectionMonitor& bluetooth();
    HIDDeviceMonitor& hidDevices();
    CalendarService& calendar();
    TranscriptionService& transcription();
    CloudShareService& cloudShare();
    AirDropService& airDrop();
    CallSessionMonitor& callMonitor() { return *callMonitor_; }
    NotificationInboxService& inbox() { return *inbox_; }
    TrayStore& shelf() { return *shelf_; }
    FocusTimerService& focusTimer() { return *focusTimer_; }
    FrontmostAppMonitor& frontmostApp() { return *frontmostApp_; }
    PrivacyUseMonitor& privacy() { return *privacy_; }
    ScreenCaptureMonitor& screenCaptureMonitor() { return *screenCaptureMonitor_; }
    HotKeyService& hotKeys() { return *hotKeys_; }
    ModifierChordMonitor& modifierChord() { return *modifierChord_; }
    TrackpadGestureService& trackpadGestures() { return *trackpadGestures_; }
    CapsLockMonitor& capsLock() { return *capsLock_; }
    FocusModeMonitor& focusMode() { return *focusMode_; }
    MediaKeyInterceptor& mediaKeys() { return *mediaKeys_; }
    ClaudeUsageService& claudeUsage() { return *claudeUsage_; }
    AgentPermissionService& agentPermissions() { return *agentPermissions_; }
    NotificationBannerObserver& notificationObserver();
    NotificationDBReader& notificationDBReader();
    QuickReplyEngine& quickReply();
    ContactPhotoProvider& contactPhotos() { return *contactPhotos_; }
    DownloadsMonitor& downloads() { return *downloads_; }
    UpdateService& updates() { return *updates_; }
    WeatherService& weather() { return *weather_; }

signals:
    void presentationChanged(island::IslandPresentation presentation);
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
    void onboardingProgressChanged();
    void incomingCallChanged();
    void pendingDropURLsChanged(const QList<QUrl>& urls);
    void draggingPreviewURLsChanged(const QList<QUrl>& urls);
    void activeDropZoneChanged(std::optional<AppModel::DropZoneKind> zone);
    void absorbingDropZoneChanged(std::optional<AppModel::DropZoneKind> zone);
    void dropZoneFramesChanged();
    void isCelebratingOnboardingChanged(bool celebrating);
    void onboardingGlowLevelChanged(double level);
    // The desktop's accent colour, read at start and on every change (none when the desktop
    // sets none): the island's theme takes it and the views redraw.
    void accentColorChanged(const std::optional<QColor>& accent);
    void pendingSettingsPageChanged();
    void islandDimensionsChanged(island::IslandDimensions dimensions);

private:
    template <typename T>
    struct FlashState {
        std::optional<T> value;
        std::optional<double> createdAt;  // continuous clock
        bool shown = false;
        TaskHandle task;
    };

    void setPresentation(island::IslandPresentation presentation);
    void setTransientActivity(std::optional<TransientActivity> activity);
    void setSelectedActivity(island::IslandActivity activity);
    void setPinnedOpen(bool pinned);
    void endPeek();
    void expandPinned(island::IslandActivity activity, bool tick);
    bool lockAllows(island::IslandActivity activity) const;
    island::IslandActivity openTarget() const;
    void setPendingDropURLs(QList<QUrl> urls);
    void prepareSampleFileDrop(const QList<QUrl>& samples);
    void presentPreviewPeek(island::IslandActivity activity);
    double playedFraction(const MediaState& state) const;
    void setAbsorbingDropZone(std::optional<DropZoneKind> zone);
    void clearDropState();
    void runDropZoneAction(DropZoneKind zone);
    QList<QUrl> takePendingDrop();
    void startTransfer(island::IslandActivity activity, const std::function<void(const QList<QUrl>&)>& send);
    void handleCloudSharePhaseChange();
    void dismissUpdateChip();
    void registerDeferredSwipeDown(std::function<void()> onDouble);
    Spring traySpring() const;
    std::vector<island::IslandActivity> enabledExpandedActivities() const;
    bool isMediaPlaying() const;
    bool isResting() const;

    std::optional<CompactAccessory> ambientAccessory() const;
    void manageFlashLifetimes(CompactAccessory shown);
    template <typename T>
    void raiseFlash(FlashState<T>& flash, T value);
    template <typename T>
    void manageFlash(FlashState<T>& flash, bool visible, double visibleTime, std::function<void()> dismiss);
    template <typename T>
    void clearFlash(FlashState<T>& flash);

    void playCue(SoundEffects::Cue cue);
    void wireServices();
    void subscribe();
    void startServices();
    void tick();
    void reevaluateNotificationBackend();
    void handleIncomingNotification(const IslandNotification& notification);
    void expireSeenNotifications();
    void presentPermissionRequest(const AgentPermissionRequest& request);
    void presentFocusTransient(const QString& title, const QString& subtitle, double value);
    void applyLockScreenSettings();
    void watchIslandDimensions();
    void updateIslandDimensions();
    void fetchDeviceBattery(const QString& deviceName, bool retryIfMissing);
    void setConnectedDeviceBattery(std::optional<DeviceBatteryDetails> details);
    void greet();
    void showGreeting(double duration);
    bool isGreetingShown() const;
    void removeGreeting();
    void onOnboardingProgressSet(bool set);
    void finishOnboardingCelebration();
    void cancelOnboardingCelebration();
    void setCelebratingOnboarding(bool celebrating);
    void setOnboardingGlow(double level, GlowTransition transition);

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

    bool isScreenLocked_ = false;
    bool systemScreenLocked_ = false;
    double deviceConnectionShieldUntil_ = -1e300;  // continuous clock
    std::optional<DeviceBatteryDetails> connectedDeviceBattery_;
    TaskHandle batteryFetchTask_;
    std::uint64_t batteryFetchGeneration_ = 0;
    TaskHandle greetTask_;

    FlashState<bool> capsFlash_;
    FlashState<bool> dndFlash_;
    FlashState<TrayItem> trayFlash_;
    FlashState<QString> updateFlash_;
    std::optional<double> captureWindowUntil_;  // continuous clock
    std::optional<QUuid> captureWindowItemID_;

    std::optional<IncomingCall> incomingCall_;
    QList<QUrl> pendingDropURLs_;
    // Sample files of the settings preview among the pending ones: shown, never transferred.
    QList<QUrl> sampleDropURLs_;
    QList<QUrl> draggingPreviewURLs_;
    std::optional<DropZoneKind> activeDropZone_;
    std::optional<DropZoneKind> absorbingDropZone_;
    std::map<DropZoneKind, QRectF> dropZoneFrames_;
    TaskHandle dropExitTask_;
    TaskHandle absorbTask_;
    std::optional<CloudShareService::Phase> lastCloudSharePhase_;

    island::DoubleSwipeDetector doubleSwipeDetector_{0.3, 0.3};  // uptime clock
    TaskHandle pendingSingleSwipeTask_;

    std::vector<QMetaObject::Connection> sessionObservers_;
    TaskHandle tickTimer_;
    TaskHandle wakeGreetTask_;
    TaskHandle permissionCloseTask_;
    int backendCheckCounter_ = 0;
    int calendarRefreshCounter_ = 0;

    std::optional<double> onboardingProgress_;
    double lastGreetAt_ = -1e300;  // continuous clock
    bool isCelebratingOnboarding_ = false;
    double onboardingGlowLevel_ = 1.0;
    GlowTransition onboardingGlowTransition_;
    TaskHandle onboardingCelebrationTask_;
    // The hudSequence of the celebration's own greeting, which the celebration ends itself.
    std::optional<std::int64_t> celebrationGreeting_;
    std::optional<QString> pendingSettingsPage_;

    std::unique_ptr<SystemTelemetryService> systemTelemetry_;
    std::unique_ptr<MediaRemoteService> media_;
    std::unique_ptr<BluetoothConnectionMonitor> bluetooth_;
    std::unique_ptr<HIDDeviceMonitor> hidDevices_;
    std::unique_ptr<CalendarService> calendar_;
    std::unique_ptr<TranscriptionService> transcription_;
    std::unique_ptr<CloudShareService> cloudShare_;
    std::unique_ptr<AirDropService> airDrop_;
    std::unique_ptr<CallSessionMonitor> callMonitor_;
    std::unique_ptr<NotificationInboxService> inbox_;
    std::unique_ptr<TrayStore> shelf_;
    std::unique_ptr<FocusTimerService> focusTimer_;
    std::unique_ptr<FrontmostAppMonitor> frontmostApp_;
    std::unique_ptr<PrivacyUseMonitor> privacy_;
    std::unique_ptr<DownloadsMonitor> downloads_;
    std::unique_ptr<UpdateService> updates_;
    std::unique_ptr<WeatherService> weather_;
    std::unique_ptr<ScreenCaptureMonitor> screenCaptureMonitor_;
    std::unique_ptr<HotKeyService> hotKeys_;
    std::unique_ptr<ModifierChordMonitor> modifierChord_;
    std::unique_ptr<TrackpadGestureService> trackpadGestures_;
    std::unique_ptr<CapsLockMonitor> capsLock_;
    std::unique_ptr<FocusModeMonitor> focusMode_;
    std::unique_ptr<MediaKeyInterceptor> mediaKeys_;
    std::unique_ptr<ClaudeUsageService> claudeUsage_;
    std::unique_ptr<AgentPermissionService> agentPermissions_;
    std::unique_ptr<NotificationBannerObserver> notificationObserver_;
    std::unique_ptr<NotificationDBReader> notificationDBReader_;
    std::unique_ptr<QuickReplyEngine> quickReply_;
    std::unique_ptr<ContactPhotoProvider> contactPhotos_;
    std::unique_ptr<TextInserter> textInserter_;
};
