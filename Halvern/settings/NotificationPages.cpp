#include "settings/NotificationPages.h"

#include "foundation/AppSettings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace systemhud {

void setChipDuration(AppSettings& settings, double seconds)
{
    if (!std::isfinite(seconds)) return;
    const double clamped = std::clamp(seconds, kMinChipDuration, kMaxChipDuration);
    const double snapped = std::round(clamped / kChipDurationStep) * kChipDurationStep;
    settings.setActivityDuration(snapped);
    settings.setBatteryDuration(snapped);
    settings.setSoundDuration(snapped);
    settings.setDisplayDuration(snapped);
    settings.setConnectivityDuration(snapped);
}

QString chipDurationText(double seconds) { return QString::asprintf("%.1f s", seconds); }

bool showsKeysNotice(bool replaceSystemHUD, bool keysTakeable) { return replaceSystemHUD && !keysTakeable; }

StatusRowLook keysNotice()
{
    return {QStringLiteral("exclamationmark.triangle.fill"),
            StatusRowLook::Tone::warning,
            QStringLiteral("Accessibility access needed"),
            QStringLiteral("This desktop keeps the volume and brightness keys to itself, so its own HUD still "
                           "shows. Everything else on this page works without it."),
            {}};
}

}  // namespace systemhud

namespace messages {

StatusRowLook readerRow(bool listening)
{
    if (listening)
        return {QStringLiteral("checkmark.seal.fill"),
                StatusRowLook::Tone::positive,
                QStringLiteral("Reading desktop notifications"),
                QStringLiteral("Messages posted to the desktop's notification server show in the island as they "
                               "arrive."),
                {}};
    return {QStringLiteral("exclamationmark.triangle.fill"),
            StatusRowLook::Tone::warning,
            QStringLiteral("Not reading desktop notifications"),
            QStringLiteral("The session's notification server can't be listened to right now, so no message "
                           "reaches the island."),
            {}};
}

}  // namespace messages

namespace transcribe {

QString localeLabel(const QString& identifier, bool installed)
{
    const QLocale locale(identifier);
    QString name = identifier;
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
        name = QLocale::languageToString(locale.language());
        if (identifier.contains(QLatin1Char('-')) || identifier.contains(QLatin1Char('_')))
            name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
    }
    return installed ? name : name + QStringLiteral(" — downloads on first use");
}

StatusRowLook microphoneRow(bool granted)
{
    const QString subtitle = QStringLiteral("Speech is transcribed on this computer and never uploaded.");
    if (granted)
        return {QStringLiteral("checkmark.circle.fill"), StatusRowLook::Tone::positive,
                QStringLiteral("Microphone access granted"), subtitle, QStringLiteral("Permissions")};
    return {QStringLiteral("mic.fill"), StatusRowLook::Tone::warning, QStringLiteral("Microphone access needed"),
            subtitle, QStringLiteral("Set up")};
}

}  // namespace transcribe

// ---- The pages --------------------------------------------------------------------------

#include "core/AppModel.h"
#include "core/AppServices.h"
#include "dictation/TranscriptionService.h"
#include "notifications/MirroredAppBanners.h"
#include "notifications/NotificationBannerObserver.h"
#include "sensing/KeyNames.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/PermissionsService.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"

#include <QComboBox>

namespace {

// Keeps `widget` enabled exactly while `condition` holds, re-asked on every `changed`.
template <typename Signal>
void enableWhile(QWidget* widget, AppSettings& settings, Signal changed, std::function<bool()> condition)
{
    widget->setEnabled(condition());
    QObject::connect(&settings, changed, widget, [widget, condition] { widget->setEnabled(condition()); });
}

}  // namespace

QWidget* buildSystemHUDPage(SettingsContext& context)
{
    AppSettings& s = context.settings;
    MediaKeyInterceptor& keys = context.model.services().mediaKeys();
    const auto noticeShown = [&s, &keys] {
        return systemhud::showsKeysNotice(s.replaceSystemHUD(), keys.isAccessibilityTrusted());
    };

    auto* replace = new ToggleRow(
        QStringLiteral("Replace the desktop's volume & brightness HUD"),
        QStringLiteral("Intercepts the volume and brightness keys so only the island reacts. Needs Accessibility "
                       "access."),
        noticeShown(),
        bindSetting(s, &AppSettings::replaceSystemHUD, &AppSettings::setReplaceSystemHUD,
                    &AppSettings::replaceSystemHUDChanged));
    ActionRow* notice = makeStatusRow(systemhud::keysNotice(), false, {});
    notice->setVisible(noticeShown());
    const auto follow = [notice, noticeShown] { notice->setVisible(noticeShown()); };
    QObject::connect(&s, &AppSettings::replaceSystemHUDChanged, notice, follow);
    QObject::connect(&keys, &MediaKeyInterceptor::isAccessibilityTrustedChanged, notice, follow);

    const auto toggle = [&s](const char* title, std::optional<QString> help, bool divider, auto getter, auto setter,
                             auto changed) {
        return new ToggleRow(QString::fromUtf8(title), std::move(help), divider,
                             bindSetting(s, getter, setter, changed));
    };

    SettingsBinding<double> duration{
        [&s] { return s.activityDuration(); },
        [&s](const double& value) { systemhud::setChipDuration(s, value); },
        [&s](QObject* receiver, std::function<void()> changed) {
            QObject::connect(&s, &AppSettings::activityDurationChanged, receiver,
                             [changed = std::move(changed)] { changed(); });
        },
    };

    return new SettingsPageBody({
        new SettingsCard(std::nullopt, {replace, notice}),
        new SettingsCard(
            QStringLiteral("Show in the notch"),
            {
                toggle("Volume", std::nullopt, true, &AppSettings::audioEnabled, &AppSettings::setAudioEnabled,
                       &AppSettings::audioEnabledChanged),
                toggle("Brightness", std::nullopt, true, &AppSettings::displayEnabled, &AppSettings::setDisplayEnabled,
                       &AppSettings::displayEnabledChanged),
                toggle("Battery", QStringLiteral("Charger connected, low battery, fully charged."), true,
                       &AppSettings::batteryEnabled, &AppSettings::setBatteryEnabled,
                       &AppSettings::batteryEnabledChanged),
                toggle("Devices",
                       QStringLiteral("AirPods, headphones and other Bluetooth devices as they connect, with their "
                                      "battery."),
                       false, &AppSettings::connectivityEnabled, &AppSettings::setConnectivityEnabled,
                       &AppSettings::connectivityEnabledChanged),
            }),
        new SettingsCard(QStringLiteral("Timing"),
                         {new SliderRow(QStringLiteral("How long a chip stays"), duration, systemhud::kMinChipDuration,
                                        systemhud::kMaxChipDuration, systemhud::kChipDurationStep,
                                        systemhud::chipDurationText, false)}),
        new SettingsCard(
            QStringLiteral("Also show"),
            {
                toggle("Battery percentage",
                       QStringLiteral("Numeric battery readouts on the connect card and home screen. Off shows level "
                                      "bars instead."),
                       true, &AppSettings::showPercentages, &AppSettings::setShowPercentages,
                       &AppSettings::showPercentagesChanged),
                toggle("Caps Lock", QStringLiteral("Hit Caps Lock and get a tiny On/Off confirmation in the notch."),
                       true, &AppSettings::capsLockEnabled, &AppSettings::setCapsLockEnabled,
                       &AppSettings::capsLockEnabledChanged),
                toggle("Focus changes",
                       QStringLiteral("The notch confirms when Do Not Disturb or a Focus turns on or off."), true,
                       &AppSettings::focusConfirmEnabled, &AppSettings::setFocusConfirmEnabled,
                       &AppSettings::focusConfirmEnabledChanged),
                toggle("Camera & microphone in use",
                       QStringLiteral("A subtle chip while any app uses the camera (green) or microphone (orange). "
                                      "Device state only; the island never touches the feed."),
                       false, &AppSettings::privacyIndicatorsEnabled, &AppSettings::setPrivacyIndicatorsEnabled,
                       &AppSettings::privacyIndicatorsEnabledChanged),
            }),
    });
}

QWidget* buildMessagesPage(SettingsContext& context)
{
    AppSettings& s = context.settings;
    AppServices& services = context.model.services();
    // Where the desktop shows its own banner at the island's spot (GNOME's, below its top bar), the
    // user may turn those off for the mirrored apps; off again, each app's switch is put back.
    // The reader's row then has a hairline under it, as a row with another below it has.
    const bool offersBanners = services.mirroredAppBanners().isAvailable();
    auto* reading = new SettingsCard(
        QStringLiteral("Desktop notifications"),
        {makeStatusRow(messages::readerRow(services.notificationObserver().isListening()), offersBanners, {})});
    if (offersBanners) {
        reading->addRow(new ToggleRow(
            QStringLiteral("Hide GNOME's banners for mirrored apps"),
            QStringLiteral("GNOME shows its own banner where the island shows a message. On, GNOME shows no "
                           "banners for WhatsApp and Messages apps (their messages stay in GNOME's list); "
                           "off puts back what each of those apps had. Other apps are not touched."),
            false,
            bindSetting(s, &AppSettings::hideDesktopBanners, &AppSettings::setHideDesktopBanners,
                        &AppSettings::hideDesktopBannersChanged)));
    }
    reading->setVisible(s.notificationsEnabled());
    QObject::connect(&s, &AppSettings::notificationsEnabledChanged, reading,
                     [reading](bool on) { reading->setVisible(on); });

    return new SettingsPageBody({
        new SettingsCard(
            QStringLiteral("Messages"),
            {new ToggleRow(QStringLiteral("Message notifications"),
                           QStringLiteral("Mirrors WhatsApp, Messages, Slack, Telegram, and Mail into the "
                                          "island, with quick reply."),
                           false,
                           bindSetting(s, &AppSettings::notificationsEnabled, &AppSettings::setNotificationsEnabled,
                                       &AppSettings::notificationsEnabledChanged))}),
        reading,
        new SettingsCard(
            QStringLiteral("Calls"),
            {new ToggleRow(QStringLiteral("Meeting controls"),
                           QStringLiteral("Call status, a live timer, and mute controls in the notch during Zoom and "
                                          "Meet calls. Swipe down twice on the call to swap it for whatever is behind "
                                          "it — your app skin, agent or music — and twice again to bring the call "
                                          "back."),
                           false,
                           bindSetting(s, &AppSettings::meetingControlsEnabled, &AppSettings::setMeetingControlsEnabled,
                                       &AppSettings::meetingControlsEnabledChanged))}),
    });
}

QWidget* buildTranscribePage(SettingsContext& context)
{
    AppSettings& s = context.settings;
    AppModel& model = context.model;

    auto* insert =
        new ToggleRow(QStringLiteral("Type into active field"),
                      QStringLiteral("While transcribing, finished phrases are typed into whatever text "
                                     "field has focus, in any app."),
                      false,
                      bindSetting(s, &AppSettings::dictationInsertEnabled, &AppSettings::setDictationInsertEnabled,
                                  &AppSettings::dictationInsertEnabledChanged));
    enableWhile(insert, s, &AppSettings::transcriptionEnabledChanged, [&s] { return s.transcriptionEnabled(); });

    auto* picker = new QComboBox;
    picker->setMaximumWidth(260);
    picker->addItem(QStringLiteral("Follow system"), QString());
    for (const SpeechLocale& locale : TranscriptionService::availableLocales())
        picker->addItem(transcribe::localeLabel(locale.identifier, locale.installed), locale.identifier);
    const auto showChoice = [picker, &s] {
        int index = picker->findData(s.transcribeLocale());
        if (index < 0) {
            // A language stored earlier that the recogniser doesn't list now: shown, not lost.
            picker->addItem(transcribe::localeLabel(s.transcribeLocale(), true), s.transcribeLocale());
            index = picker->count() - 1;
        }
        const QSignalBlocker quiet(picker);
        picker->setCurrentIndex(index);
    };
    showChoice();
    QObject::connect(&s, &AppSettings::transcribeLocaleChanged, picker, showChoice);
    QObject::connect(picker, &QComboBox::activated, picker,
                     [picker, &s](int index) { s.setTranscribeLocale(picker->itemData(index).toString()); });

    auto* language = new SettingsCard(
        QStringLiteral("Language"),
        {
            new SettingsRow(QStringLiteral("Dictation language"),
                            QStringLiteral("The system setting is a REGION, not the English you speak — a computer set "
                                           "to United States runs the US model over Indian or Irish English even "
                                           "though the matching one is supported. Choosing it here is free: these are "
                                           "the system's own models, never bundled with this app."),
                            true, picker),
            new ToggleRow(
                QStringLiteral("Learn names from the tray"),
                model.services().transcription().takesWordHints()
                    ? QStringLiteral("Words you copy — people, products, project names — are given to the "
                                     "recogniser as likely before it listens. It is what general speech models get "
                                     "wrong most. Nothing is uploaded and the app gains no size.")
                    : QStringLiteral("The recogniser on this computer (PocketSphinx) takes no word hints: words "
                                     "you copy are not given to it, so this switch changes nothing for now."),
                false,
                bindSetting(s, &AppSettings::transcribeUseTrayVocabulary, &AppSettings::setTranscribeUseTrayVocabulary,
                            &AppSettings::transcribeUseTrayVocabularyChanged)),
        });
    enableWhile(language, s, &AppSettings::transcriptionEnabledChanged, [&s] { return s.transcriptionEnabled(); });

    const bool microphoneGranted = model.makePermissionsService()->status(PermissionsService::Kind::microphone) ==
                                   PermissionsService::Status::granted;
    ActionRow* microphone = makeStatusRow(transcribe::microphoneRow(microphoneGranted), false, [&model] {
        if (model.openSettings) model.openSettings(QStringLiteral("permissions"));
    });

    return new SettingsPageBody({
        new SettingsCard(
            std::nullopt,
            {new ToggleRow(QStringLiteral("Transcribe"),
                           QStringLiteral("Live dictation in the notch. Start or stop from anywhere with %1.")
                               .arg(KeyNames::transcribe()),
                           true,
                           bindSetting(s, &AppSettings::transcriptionEnabled, &AppSettings::setTranscriptionEnabled,
                                       &AppSettings::transcriptionEnabledChanged)),
             insert}),
        language,
        new SettingsCard(QStringLiteral("Permission"), {microphone}),
    });
}
