#pragma once

#include "foundation/SettingsStore.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class LoginItem;
class SecretStore;

// Which ambient accessory the compact island shows when an AI coding agent works while
// media plays. Stored as its raw value, "agent" or "media".
enum class AmbientPreference { agent, media };

// Declares the accessors of a stored preference and the member that keeps it (key, default,
// value). Each stored preference also has its Q_PROPERTY and its `<name>Changed` signal.
#define LUMEVA_STORED_SETTING(Type, name, setter, key, fallback, ...) \
public:                                                               \
    Type name() const { return name##_.value(); }                     \
    void setter(const Type& value) { name##_.assign(value); }         \
                                                                      \
private:                                                              \
    Stored<Type> name##_ { this, key, fallback, &AppSettings::name##Changed __VA_OPT__(, ) __VA_ARGS__ }

// The app's one store of user preferences. Each stored preference is read once, at creation,
// from its own key of the settings file (its default when the key is missing) and written
// back on every assignment, also of an equal value; every assignment announces the new value.
// The Drive client secret lives in the secret store, never in the settings file. It is read
// from there the first time something asks for it, not at creation: reading it starts the
// desktop's keyring service, which only the Drive share needs.
class AppSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hoverHaptic READ hoverHaptic WRITE setHoverHaptic NOTIFY hoverHapticChanged)
    Q_PROPERTY(bool showOnAllSpaces READ showOnAllSpaces WRITE setShowOnAllSpaces NOTIFY showOnAllSpacesChanged)
    Q_PROPERTY(bool forceFloatingIsland READ forceFloatingIsland WRITE setForceFloatingIsland NOTIFY
                   forceFloatingIslandChanged)
    Q_PROPERTY(bool hideInFullscreen READ hideInFullscreen WRITE setHideInFullscreen NOTIFY hideInFullscreenChanged)
    Q_PROPERTY(bool replaceSystemHUD READ replaceSystemHUD WRITE setReplaceSystemHUD NOTIFY replaceSystemHUDChanged)
    Q_PROPERTY(bool hapticFeedback READ hapticFeedback WRITE setHapticFeedback NOTIFY hapticFeedbackChanged)
    Q_PROPERTY(bool contrastOutline READ contrastOutline WRITE setContrastOutline NOTIFY contrastOutlineChanged)
    Q_PROPERTY(double activityDuration READ activityDuration WRITE setActivityDuration NOTIFY activityDurationChanged)
    Q_PROPERTY(double batteryDuration READ batteryDuration WRITE setBatteryDuration NOTIFY batteryDurationChanged)
    Q_PROPERTY(double soundDuration READ soundDuration WRITE setSoundDuration NOTIFY soundDurationChanged)
    Q_PROPERTY(double displayDuration READ displayDuration WRITE setDisplayDuration NOTIFY displayDurationChanged)
    Q_PROPERTY(double connectivityDuration READ connectivityDuration WRITE setConnectivityDuration NOTIFY
                   connectivityDurationChanged)
    Q_PROPERTY(double animationSpeed READ animationSpeed WRITE setAnimationSpeed NOTIFY animationSpeedChanged)
    Q_PROPERTY(QString islandTheme READ islandTheme WRITE setIslandTheme NOTIFY islandThemeChanged)
    Q_PROPERTY(bool batteryEnabled READ batteryEnabled WRITE setBatteryEnabled NOTIFY batteryEnabledChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled WRITE setAudioEnabled NOTIFY audioEnabledChanged)
    Q_PROPERTY(bool displayEnabled READ displayEnabled WRITE setDisplayEnabled NOTIFY displayEnabledChanged)
    Q_PROPERTY(bool connectivityEnabled READ connectivityEnabled WRITE setConnectivityEnabled NOTIFY
                   connectivityEnabledChanged)
    Q_PROPERTY(bool transcriptionEnabled READ transcriptionEnabled WRITE setTranscriptionEnabled NOTIFY
                   transcriptionEnabledChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
                   notificationsEnabledChanged)
    Q_PROPERTY(bool mediaEnabled READ mediaEnabled WRITE setMediaEnabled NOTIFY mediaEnabledChanged)
    Q_PROPERTY(bool calendarEnabled READ calendarEnabled WRITE setCalendarEnabled NOTIFY calendarEnabledChanged)
    Q_PROPERTY(QSet<QString> excludedCalendarIDs READ excludedCalendarIDs WRITE setExcludedCalendarIDs NOTIFY
                   excludedCalendarIDsChanged)
    Q_PROPERTY(QStringList calendarSourcePaths READ calendarSourcePaths WRITE setCalendarSourcePaths NOTIFY
                   calendarSourcePathsChanged)
    Q_PROPERTY(bool focusEnabled READ focusEnabled WRITE setFocusEnabled NOTIFY focusEnabledChanged)
    Q_PROPERTY(bool shelfEnabled READ shelfEnabled WRITE setShelfEnabled NOTIFY shelfEnabledChanged)
    Q_PROPERTY(bool clipboardCaptureEnabled READ clipboardCaptureEnabled WRITE setClipboardCaptureEnabled NOTIFY
                   clipboardCaptureEnabledChanged)
    Q_PROPERTY(bool privacyIndicatorsEnabled READ privacyIndicatorsEnabled WRITE setPrivacyIndicatorsEnabled NOTIFY
                   privacyIndicatorsEnabledChanged)
    Q_PROPERTY(bool meetingControlsEnabled READ meetingControlsEnabled WRITE setMeetingControlsEnabled NOTIFY
                   meetingControlsEnabledChanged)
    Q_PROPERTY(bool screenCaptureTrayEnabled READ screenCaptureTrayEnabled WRITE setScreenCaptureTrayEnabled NOTIFY
                   screenCaptureTrayEnabledChanged)
    Q_PROPERTY(bool dictationInsertEnabled READ dictationInsertEnabled WRITE setDictationInsertEnabled NOTIFY
                   dictationInsertEnabledChanged)
    Q_PROPERTY(bool capsLockEnabled READ capsLockEnabled WRITE setCapsLockEnabled NOTIFY capsLockEnabledChanged)
    Q_PROPERTY(bool focusConfirmEnabled READ focusConfirmEnabled WRITE setFocusConfirmEnabled NOTIFY
                   focusConfirmEnabledChanged)
    Q_PROPERTY(
        QString cloudShareClientID READ cloudShareClientID WRITE setCloudShareClientID NOTIFY cloudShareClientIDChanged)
    Q_PROPERTY(bool downloadsEnabled READ downloadsEnabled WRITE setDownloadsEnabled NOTIFY downloadsEnabledChanged)
    Q_PROPERTY(bool downloadsToTray READ downloadsToTray WRITE setDownloadsToTray NOTIFY downloadsToTrayChanged)
    Q_PROPERTY(bool lockScreenEnabled READ lockScreenEnabled WRITE setLockScreenEnabled NOTIFY lockScreenEnabledChanged)
    Q_PROPERTY(bool lockScreenWeatherEnabled READ lockScreenWeatherEnabled WRITE setLockScreenWeatherEnabled NOTIFY
                   lockScreenWeatherEnabledChanged)
    Q_PROPERTY(QString weatherCityName READ weatherCityName WRITE setWeatherCityName NOTIFY weatherCityNameChanged)
    Q_PROPERTY(double weatherLatitude READ weatherLatitude WRITE setWeatherLatitude NOTIFY weatherLatitudeChanged)
    Q_PROPERTY(double weatherLongitude READ weatherLongitude WRITE setWeatherLongitude NOTIFY weatherLongitudeChanged)
    Q_PROPERTY(QString artworkSearchBaseURL READ artworkSearchBaseURL WRITE setArtworkSearchBaseURL NOTIFY
                   artworkSearchBaseURLChanged)
    Q_PROPERTY(QString weatherForecastBaseURL READ weatherForecastBaseURL WRITE setWeatherForecastBaseURL NOTIFY
                   weatherForecastBaseURLChanged)
    Q_PROPERTY(QString geocodingBaseURL READ geocodingBaseURL WRITE setGeocodingBaseURL NOTIFY geocodingBaseURLChanged)
    Q_PROPERTY(
        QString webServiceBaseURL READ webServiceBaseURL WRITE setWebServiceBaseURL NOTIFY webServiceBaseURLChanged)
    Q_PROPERTY(QString updatePushHost READ updatePushHost WRITE setUpdatePushHost NOTIFY updatePushHostChanged)
    Q_PROPERTY(QString cloudShareAuthBaseURL READ cloudShareAuthBaseURL WRITE setCloudShareAuthBaseURL NOTIFY
                   cloudShareAuthBaseURLChanged)
    Q_PROPERTY(QString cloudShareTokenBaseURL READ cloudShareTokenBaseURL WRITE setCloudShareTokenBaseURL NOTIFY
                   cloudShareTokenBaseURLChanged)
    Q_PROPERTY(QString cloudShareAPIBaseURL READ cloudShareAPIBaseURL WRITE setCloudShareAPIBaseURL NOTIFY
                   cloudShareAPIBaseURLChanged)
    Q_PROPERTY(QString faviconServiceOrigin READ faviconServiceOrigin WRITE setFaviconServiceOrigin NOTIFY
                   faviconServiceOriginChanged)
    Q_PROPERTY(bool showPercentages READ showPercentages WRITE setShowPercentages NOTIFY showPercentagesChanged)
    Q_PROPERTY(bool soundEffectsEnabled READ soundEffectsEnabled WRITE setSoundEffectsEnabled NOTIFY
                   soundEffectsEnabledChanged)
    Q_PROPERTY(bool captureSoundEnabled READ captureSoundEnabled WRITE setCaptureSoundEnabled NOTIFY
                   captureSoundEnabledChanged)
    Q_PROPERTY(bool skinsEnabled READ skinsEnabled WRITE setSkinsEnabled NOTIFY skinsEnabledChanged)
    Q_PROPERTY(bool browserSkinsEnabled READ browserSkinsEnabled WRITE setBrowserSkinsEnabled NOTIFY
                   browserSkinsEnabledChanged)
    Q_PROPERTY(bool agentSkinsEnabled READ agentSkinsEnabled WRITE setAgentSkinsEnabled NOTIFY agentSkinsEnabledChanged)
    Q_PROPERTY(bool agentBackgroundEnabled READ agentBackgroundEnabled WRITE setAgentBackgroundEnabled NOTIFY
                   agentBackgroundEnabledChanged)
    Q_PROPERTY(
        bool claudeUsageEnabled READ claudeUsageEnabled WRITE setClaudeUsageEnabled NOTIFY claudeUsageEnabledChanged)
    Q_PROPERTY(bool agentPermissionsEnabled READ agentPermissionsEnabled WRITE setAgentPermissionsEnabled NOTIFY
                   agentPermissionsEnabledChanged)
    Q_PROPERTY(AmbientPreference ambientPreference READ ambientPreference WRITE setAmbientPreference NOTIFY
                   ambientPreferenceChanged)
    Q_PROPERTY(QStringList suppressedSkinBundleIDs READ suppressedSkinBundleIDs WRITE setSuppressedSkinBundleIDs NOTIFY
                   suppressedSkinBundleIDsChanged)
    Q_PROPERTY(QStringList agentBackgroundSuppressedIDs READ agentBackgroundSuppressedIDs WRITE
                   setAgentBackgroundSuppressedIDs NOTIFY agentBackgroundSuppressedIDsChanged)
    Q_PROPERTY(QMap<QString, QString> agentMetricByBundleID READ agentMetricByBundleID WRITE setAgentMetricByBundleID
                   NOTIFY agentMetricByBundleIDChanged)
    Q_PROPERTY(bool browserCompactControlsEnabled READ browserCompactControlsEnabled WRITE
                   setBrowserCompactControlsEnabled NOTIFY browserCompactControlsEnabledChanged)
    Q_PROPERTY(bool trayQuickRevealEnabled READ trayQuickRevealEnabled WRITE setTrayQuickRevealEnabled NOTIFY
                   trayQuickRevealEnabledChanged)
    Q_PROPERTY(double trayQuickRevealSeconds READ trayQuickRevealSeconds WRITE setTrayQuickRevealSeconds NOTIFY
                   trayQuickRevealSecondsChanged)
    Q_PROPERTY(bool trayNotchSwipeEnabled READ trayNotchSwipeEnabled WRITE setTrayNotchSwipeEnabled NOTIFY
                   trayNotchSwipeEnabledChanged)
    Q_PROPERTY(QString transcribeLocale READ transcribeLocale WRITE setTranscribeLocale NOTIFY transcribeLocaleChanged)
    Q_PROPERTY(bool transcribeUseTrayVocabulary READ transcribeUseTrayVocabulary WRITE setTranscribeUseTrayVocabulary
                   NOTIFY transcribeUseTrayVocabularyChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY
                   hasCompletedOnboardingChanged)
    Q_PROPERTY(bool onboardingEmailSubmitted READ onboardingEmailSubmitted WRITE setOnboardingEmailSubmitted NOTIFY
                   onboardingEmailSubmittedChanged)
    Q_PROPERTY(bool onboardingEmailProvided READ onboardingEmailProvided WRITE setOnboardingEmailProvided NOTIFY
                   onboardingEmailProvidedChanged)
    Q_PROPERTY(QString cloudShareClientSecret READ cloudShareClientSecret WRITE setCloudShareClientSecret NOTIFY
                   cloudShareClientSecretChanged)
    // The message of the last failed change of the client secret in the secret store; empty
    // when the last change succeeded.
    Q_PROPERTY(QString cloudShareSecretError READ cloudShareSecretError NOTIFY cloudShareSecretErrorChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    // The message of the last failed launch-at-login change; empty after a successful one.
    Q_PROPERTY(QString launchAtLoginError READ launchAtLoginError NOTIFY launchAtLoginErrorChanged)

public:
    using StringMap = QMap<QString, QString>;

    // The numbers a stored number may hold (both ends included); any other reads as its default.
    struct Range {
        double min;
        double max;
    };
    // Seconds a peek, display or reveal window stays: a stored 0 still means "not at all", and
    // an hour is far beyond any useful length while staying well inside a timer's reach.
    static constexpr Range durationRange{0, 3600};
    // The factor by which the island's springs are stretched: from a tenth (faster than the
    // "Instant" choice of 0.24) to four (ten times the default's slowness).
    static constexpr Range animationSpeedRange{0.1, 4};

    // `defaults` is the settings file; `secrets` and `loginItem` must outlive the store.
    AppSettings(std::unique_ptr<SettingsStore> defaults, SecretStore& secrets, const LoginItem& loginItem,
                QObject* parent = nullptr);

    // The app's store, on the user's settings file, created at first use.
    static AppSettings& shared();
    // The user's settings file: INI in the XDG config folder.
    static QString standardPath();
    // The web service and push host this build was made for (build settings; empty in
    // development and CI builds).
    static QString builtInWebServiceBaseURL();
    static QString builtInUpdatePushHost();
    // The store's file, opened as SettingsFile::open() does: a file that cannot be read is
    // left untouched and the store works on a copy of what could be read from it.
    static std::unique_ptr<SettingsStore> standardDefaults();
    // The hidden "experimentalGlass" switch (false when missing), which nothing in the app
    // writes; read straight from the settings file.
    static bool experimentalGlass();
    static bool experimentalGlass(const SettingsStore& defaults);

    // The settings file, for the services' own state keys.
    SettingsStore& defaults() const { return *defaults_; }
    // The secret store the settings keep their secrets in, for the services' own secrets.
    SecretStore& secretStore() const { return secrets_; }

    // The first call of either reads the secret store (and moves a secret that an older version
    // left in the settings file into it), unless a secret was assigned before.
    QString cloudShareClientSecret();
    // Replaces the secret in the secret store; the empty string deletes it. A failure keeps
    // the assigned value in memory and shows in `cloudShareSecretError`.
    void setCloudShareClientSecret(const QString& value);
    QString cloudShareSecretError();

    bool launchAtLogin() const { return launchAtLogin_; }
    QString launchAtLoginError() const { return launchAtLoginError_; }
    // Registers or unregisters the login item; never fails to the caller.
    void setLaunchAtLogin(bool enabled);

    // Adds an app to `suppressedSkinBundleIDs` (once) or removes every occurrence of it. An
    // empty identifier changes nothing.
    void setSkinSuppressed(bool suppressed, const QString& bundleID);

    // Restores the defaults: every stored preference except `captureSoundEnabled` and the
    // onboarding flags is assigned (and so written) its default, the client secret is
    // deleted and the retired "contrastOutline" key removed. The login item is not touched.
    void reset();

private:
    enum class OnReset { restoreDefault, keep };

    // A stored preference, as the store loads and resets them all.
    class StoredValue {
    public:
        StoredValue(AppSettings* owner, const char* key, OnReset onReset);
        virtual ~StoredValue() = default;
        StoredValue(const StoredValue&) = delete;
        StoredValue& operator=(const StoredValue&) = delete;

        virtual void load() = 0;
        virtual void restoreDefault() = 0;
        OnReset onReset() const { return onReset_; }

    protected:
        AppSettings* owner_;
        QString key_;

    private:
        OnReset onReset_;
    };

    template <typename T>
    class Stored final : public StoredValue {
    public:
        using Changed = void (AppSettings::*)(std::conditional_t<std::is_scalar_v<T>, T, const T&>);

        Stored(AppSettings* owner, const char* key, T fallback, Changed changed,
               OnReset onReset = OnReset::restoreDefault)
            : StoredValue(owner, key, onReset)
            , fallback_(std::move(fallback))
            , value_(fallback_)
            , changed_(changed)
        {
        }
        // A number read only within `range`.
        Stored(AppSettings* owner, const char* key, T fallback, Changed changed, Range range)
            : Stored(owner, key, std::move(fallback), changed)
        {
            range_ = range;
        }

        const T& value() const { return value_; }
        // Writes the value under the key and announces it.
        void assign(const T& value);
        // Reads the key, or takes the default when it is missing.
        void load() override;
        void restoreDefault() override { assign(fallback_); }

    private:
        T fallback_;
        T value_;
        Changed changed_;
        std::optional<Range> range_;
    };

    void loadCloudShareSecret();
    void storeCloudShareSecret();
    void setCloudShareSecretError(const QString& error);

    // Declared before the stored preferences, which register themselves here.
    std::unique_ptr<SettingsStore> defaults_;
    SecretStore& secrets_;
    const LoginItem& loginItem_;
    std::vector<StoredValue*> stored_;

    bool cloudShareSecretLoaded_ = false;
    QString cloudShareClientSecret_;
    QString cloudShareSecretError_;
    bool launchAtLogin_ = false;
    QString launchAtLoginError_;

    // The stored preferences, in the order in which they are read.
    LUMEVA_STORED_SETTING(bool, hoverHaptic, setHoverHaptic, "hoverHaptic", true);
    LUMEVA_STORED_SETTING(bool, showOnAllSpaces, setShowOnAllSpaces, "showOnAllSpaces", true);
    LUMEVA_STORED_SETTING(bool, forceFloatingIsland, setForceFloatingIsland, "forceFloatingIsland", false);
    LUMEVA_STORED_SETTING(bool, hideInFullscreen, setHideInFullscreen, "hideInFullscreen", false);
    LUMEVA_STORED_SETTING(bool, replaceSystemHUD, setReplaceSystemHUD, "replaceSystemHUD", true);
    LUMEVA_STORED_SETTING(bool, hapticFeedback, setHapticFeedback, "hapticFeedback", true);
    LUMEVA_STORED_SETTING(bool, contrastOutline, setContrastOutline, "contrastOutlineV2", false);
    LUMEVA_STORED_SETTING(double, activityDuration, setActivityDuration, "activityDuration", 3.8, durationRange);
    LUMEVA_STORED_SETTING(double, batteryDuration, setBatteryDuration, "batteryDuration", 5.0, durationRange);
    LUMEVA_STORED_SETTING(double, soundDuration, setSoundDuration, "soundDuration", 1.8, durationRange);
    LUMEVA_STORED_SETTING(double, displayDuration, setDisplayDuration, "displayDuration", 1.5, durationRange);
    LUMEVA_STORED_SETTING(double, connectivityDuration, setConnectivityDuration, "connectivityDuration", 3.8,
                          durationRange);
    LUMEVA_STORED_SETTING(double, animationSpeed, setAnimationSpeed, "animationSpeed", 0.4, animationSpeedRange);
    LUMEVA_STORED_SETTING(QString, islandTheme, setIslandTheme, "islandTheme", "graphite");
    LUMEVA_STORED_SETTING(bool, batteryEnabled, setBatteryEnabled, "batteryEnabled", true);
    LUMEVA_STORED_SETTING(bool, audioEnabled, setAudioEnabled, "audioEnabled", true);
    LUMEVA_STORED_SETTING(bool, displayEnabled, setDisplayEnabled, "displayEnabled", true);
    LUMEVA_STORED_SETTING(bool, connectivityEnabled, setConnectivityEnabled, "connectivityEnabled", true);
    LUMEVA_STORED_SETTING(bool, transcriptionEnabled, setTranscriptionEnabled, "transcriptionEnabled", true);
    LUMEVA_STORED_SETTING(bool, notificationsEnabled, setNotificationsEnabled, "notificationsEnabled", true);
    // The desktop's own banners turned off for the mirrored apps, and what each app's switch held
    // before, as "app=true", "app=false" or "app=default" (MirroredAppBanners).
    LUMEVA_STORED_SETTING(bool, hideDesktopBanners, setHideDesktopBanners, "hideDesktopBanners", false);
    LUMEVA_STORED_SETTING(QStringList, desktopBannersBefore, setDesktopBannersBefore, "desktopBannersBefore", {});
    LUMEVA_STORED_SETTING(bool, mediaEnabled, setMediaEnabled, "mediaEnabled", true);
    LUMEVA_STORED_SETTING(bool, calendarEnabled, setCalendarEnabled, "calendarEnabled", true);
    LUMEVA_STORED_SETTING(QSet<QString>, excludedCalendarIDs, setExcludedCalendarIDs, "excludedCalendarIDs", {});
    // iCalendar files, and folders whose .ics files are read, besides the desktop's own calendars.
    LUMEVA_STORED_SETTING(QStringList, calendarSourcePaths, setCalendarSourcePaths, "calendarSourcePaths", {});
    LUMEVA_STORED_SETTING(bool, focusEnabled, setFocusEnabled, "focusEnabled", true);
    LUMEVA_STORED_SETTING(bool, shelfEnabled, setShelfEnabled, "shelfEnabled", true);
    LUMEVA_STORED_SETTING(bool, clipboardCaptureEnabled, setClipboardCaptureEnabled, "clipboardCaptureEnabled", true);
    LUMEVA_STORED_SETTING(bool, privacyIndicatorsEnabled, setPrivacyIndicatorsEnabled, "privacyIndicatorsEnabled",
                          true);
    LUMEVA_STORED_SETTING(bool, meetingControlsEnabled, setMeetingControlsEnabled, "meetingControlsEnabled", true);
    LUMEVA_STORED_SETTING(bool, screenCaptureTrayEnabled, setScreenCaptureTrayEnabled, "screenCaptureTrayEnabled",
                          true);
    LUMEVA_STORED_SETTING(bool, dictationInsertEnabled, setDictationInsertEnabled, "dictationInsertEnabled", true);
    LUMEVA_STORED_SETTING(bool, capsLockEnabled, setCapsLockEnabled, "capsLockEnabled", true);
    LUMEVA_STORED_SETTING(bool, focusConfirmEnabled, setFocusConfirmEnabled, "focusConfirmEnabled", true);
    LUMEVA_STORED_SETTING(QString, cloudShareClientID, setCloudShareClientID, "cloudShareClientID", {});
    LUMEVA_STORED_SETTING(bool, downloadsEnabled, setDownloadsEnabled, "downloadsEnabled", true);
    LUMEVA_STORED_SETTING(bool, downloadsToTray, setDownloadsToTray, "downloadsToTray", true);
    LUMEVA_STORED_SETTING(bool, lockScreenEnabled, setLockScreenEnabled, "lockScreenEnabled", true);
    LUMEVA_STORED_SETTING(bool, lockScreenWeatherEnabled, setLockScreenWeatherEnabled, "lockScreenWeatherEnabled",
                          true);
    LUMEVA_STORED_SETTING(QString, weatherCityName, setWeatherCityName, "weatherCityName", {});
    LUMEVA_STORED_SETTING(double, weatherLatitude, setWeatherLatitude, "weatherLatitude", 0.0);
    LUMEVA_STORED_SETTING(double, weatherLongitude, setWeatherLongitude, "weatherLongitude", 0.0);
    LUMEVA_STORED_SETTING(QString, artworkSearchBaseURL, setArtworkSearchBaseURL, "artworkSearchBaseURL",
                          "https://itunes.apple.com");
    // Where the forecast and the place search are asked; a local stand-in may replace them.
    LUMEVA_STORED_SETTING(QString, weatherForecastBaseURL, setWeatherForecastBaseURL, "weatherForecastBaseURL",
                          "https://api.open-meteo.com");
    LUMEVA_STORED_SETTING(QString, geocodingBaseURL, setGeocodingBaseURL, "geocodingBaseURL",
                          "https://geocoding-api.open-meteo.com");
    // The product's own web service (sign-up, update feed, check-in) and its push host. Their
    // defaults are build settings, empty in development builds: empty means nothing is sent.
    LUMEVA_STORED_SETTING(QString, webServiceBaseURL, setWebServiceBaseURL, "webServiceBaseURL",
                          builtInWebServiceBaseURL());
    LUMEVA_STORED_SETTING(QString, updatePushHost, setUpdatePushHost, "updatePushHost", builtInUpdatePushHost());
    // Where the Drive sign-in, its tokens and its files are asked; a local stand-in may replace them.
    LUMEVA_STORED_SETTING(QString, cloudShareAuthBaseURL, setCloudShareAuthBaseURL, "cloudShareAuthBaseURL",
                          "https://accounts.google.com");
    LUMEVA_STORED_SETTING(QString, cloudShareTokenBaseURL, setCloudShareTokenBaseURL, "cloudShareTokenBaseURL",
                          "https://oauth2.googleapis.com");
    LUMEVA_STORED_SETTING(QString, cloudShareAPIBaseURL, setCloudShareAPIBaseURL, "cloudShareAPIBaseURL",
                          "https://www.googleapis.com");
    // Where the browser skin asks for sites' icons ("/s2/favicons?sz=64&domain=…").
    LUMEVA_STORED_SETTING(QString, faviconServiceOrigin, setFaviconServiceOrigin, "faviconServiceOrigin",
                          "https://www.google.com");
    LUMEVA_STORED_SETTING(bool, showPercentages, setShowPercentages, "showPercentages", true);
    LUMEVA_STORED_SETTING(bool, soundEffectsEnabled, setSoundEffectsEnabled, "soundEffectsEnabled", true);
    LUMEVA_STORED_SETTING(bool, captureSoundEnabled, setCaptureSoundEnabled, "captureSoundEnabled", false,
                          OnReset::keep);
    LUMEVA_STORED_SETTING(bool, skinsEnabled, setSkinsEnabled, "skinsEnabled", true);
    LUMEVA_STORED_SETTING(bool, browserSkinsEnabled, setBrowserSkinsEnabled, "browserSkinsEnabled", true);
    LUMEVA_STORED_SETTING(bool, agentSkinsEnabled, setAgentSkinsEnabled, "agentSkinsEnabled", true);
    LUMEVA_STORED_SETTING(bool, agentBackgroundEnabled, setAgentBackgroundEnabled, "agentBackgroundEnabled", true);
    LUMEVA_STORED_SETTING(bool, claudeUsageEnabled, setClaudeUsageEnabled, "claudeUsageEnabled", true);
    LUMEVA_STORED_SETTING(bool, agentPermissionsEnabled, setAgentPermissionsEnabled, "agentPermissionsEnabled", false);
    LUMEVA_STORED_SETTING(AmbientPreference, ambientPreference, setAmbientPreference, "ambientPreference",
                          AmbientPreference::agent);
    LUMEVA_STORED_SETTING(QStringList, suppressedSkinBundleIDs, setSuppressedSkinBundleIDs, "suppressedSkinBundleIDs",
                          {});
    LUMEVA_STORED_SETTING(QStringList, agentBackgroundSuppressedIDs, setAgentBackgroundSuppressedIDs,
                          "agentBackgroundSuppressedIDs", {});
    LUMEVA_STORED_SETTING(StringMap, agentMetricByBundleID, setAgentMetricByBundleID, "agentMetricByBundleID", {});
    LUMEVA_STORED_SETTING(bool, browserCompactControlsEnabled, setBrowserCompactControlsEnabled,
                          "browserCompactControlsEnabled", true);
    LUMEVA_STORED_SETTING(bool, trayQuickRevealEnabled, setTrayQuickRevealEnabled, "trayQuickRevealEnabled", true);
    LUMEVA_STORED_SETTING(double, trayQuickRevealSeconds, setTrayQuickRevealSeconds, "trayQuickRevealSeconds", 20.0,
                          durationRange);
    LUMEVA_STORED_SETTING(bool, trayNotchSwipeEnabled, setTrayNotchSwipeEnabled, "trayNotchSwipeEnabled", false);
    LUMEVA_STORED_SETTING(QString, transcribeLocale, setTranscribeLocale, "transcribeLocale", {});
    LUMEVA_STORED_SETTING(bool, transcribeUseTrayVocabulary, setTranscribeUseTrayVocabulary,
                          "transcribeUseTrayVocabulary", true);
    LUMEVA_STORED_SETTING(bool, hasCompletedOnboarding, setHasCompletedOnboarding, "hasCompletedOnboarding", false,
                          OnReset::keep);
    LUMEVA_STORED_SETTING(bool, onboardingEmailSubmitted, setOnboardingEmailSubmitted, "onboardingEmailSubmitted",
                          false, OnReset::keep);
    LUMEVA_STORED_SETTING(bool, onboardingEmailProvided, setOnboardingEmailProvided, "onboardingEmailProvided", false,
                          OnReset::keep);

signals:
    void hoverHapticChanged(bool value);
    void showOnAllSpacesChanged(bool value);
    void forceFloatingIslandChanged(bool value);
    void hideInFullscreenChanged(bool value);
    void replaceSystemHUDChanged(bool value);
    void hapticFeedbackChanged(bool value);
    void contrastOutlineChanged(bool value);
    void activityDurationChanged(double value);
    void batteryDurationChanged(double value);
    void soundDurationChanged(double value);
    void displayDurationChanged(double value);
    void connectivityDurationChanged(double value);
    void animationSpeedChanged(double value);
    void islandThemeChanged(const QString& value);
    void batteryEnabledChanged(bool value);
    void audioEnabledChanged(bool value);
    void displayEnabledChanged(bool value);
    void connectivityEnabledChanged(bool value);
    void transcriptionEnabledChanged(bool value);
    void notificationsEnabledChanged(bool value);
    void hideDesktopBannersChanged(bool value);
    void desktopBannersBeforeChanged(const QStringList& value);
    void mediaEnabledChanged(bool value);
    void calendarEnabledChanged(bool value);
    void excludedCalendarIDsChanged(const QSet<QString>& value);
    void calendarSourcePathsChanged(const QStringList& value);
    void focusEnabledChanged(bool value);
    void shelfEnabledChanged(bool value);
    void clipboardCaptureEnabledChanged(bool value);
    void privacyIndicatorsEnabledChanged(bool value);
    void meetingControlsEnabledChanged(bool value);
    void screenCaptureTrayEnabledChanged(bool value);
    void dictationInsertEnabledChanged(bool value);
    void capsLockEnabledChanged(bool value);
    void focusConfirmEnabledChanged(bool value);
    void cloudShareClientIDChanged(const QString& value);
    void downloadsEnabledChanged(bool value);
    void downloadsToTrayChanged(bool value);
    void lockScreenEnabledChanged(bool value);
    void lockScreenWeatherEnabledChanged(bool value);
    void weatherCityNameChanged(const QString& value);
    void weatherLatitudeChanged(double value);
    void weatherLongitudeChanged(double value);
    void artworkSearchBaseURLChanged(const QString& value);
    void weatherForecastBaseURLChanged(const QString& value);
    void geocodingBaseURLChanged(const QString& value);
    void webServiceBaseURLChanged(const QString& value);
    void updatePushHostChanged(const QString& value);
    void cloudShareAuthBaseURLChanged(const QString& value);
    void cloudShareTokenBaseURLChanged(const QString& value);
    void cloudShareAPIBaseURLChanged(const QString& value);
    void faviconServiceOriginChanged(const QString& value);
    void showPercentagesChanged(bool value);
    void soundEffectsEnabledChanged(bool value);
    void captureSoundEnabledChanged(bool value);
    void skinsEnabledChanged(bool value);
    void browserSkinsEnabledChanged(bool value);
    void agentSkinsEnabledChanged(bool value);
    void agentBackgroundEnabledChanged(bool value);
    void claudeUsageEnabledChanged(bool value);
    void agentPermissionsEnabledChanged(bool value);
    void ambientPreferenceChanged(AmbientPreference value);
    void suppressedSkinBundleIDsChanged(const QStringList& value);
    void agentBackgroundSuppressedIDsChanged(const QStringList& value);
    void agentMetricByBundleIDChanged(const QMap<QString, QString>& value);
    void browserCompactControlsEnabledChanged(bool value);
    void trayQuickRevealEnabledChanged(bool value);
    void trayQuickRevealSecondsChanged(double value);
    void trayNotchSwipeEnabledChanged(bool value);
    void transcribeLocaleChanged(const QString& value);
    void transcribeUseTrayVocabularyChanged(bool value);
    void hasCompletedOnboardingChanged(bool value);
    void onboardingEmailSubmittedChanged(bool value);
    void onboardingEmailProvidedChanged(bool value);
    void cloudShareClientSecretChanged(const QString& value);
    void cloudShareSecretErrorChanged(const QString& value);
    void launchAtLoginChanged(bool value);
    void launchAtLoginErrorChanged(const QString& value);
};

#undef LUMEVA_STORED_SETTING
