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
