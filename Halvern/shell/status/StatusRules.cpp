#include "shell/status/StatusRules.h"

#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"

#include <QLocale>

FlashLook flashLook(ToggleFlash flash, bool isOn)
{
    const bool caps = flash == ToggleFlash::capsLock;
    const QColor onColor = caps ? IslandTheme::primary() : IslandTheme::systemIndigo();
    return {caps ? QStringLiteral("capslock.fill") : QStringLiteral("moon.fill"),
            isOn ? onColor : IslandTheme::white(0.45), isOn ? islandText("On") : islandText("Off"),
            caps ? 16.0 : FlashLook::kFlashTextSize};
}

QList<PrivacySymbol> privacySymbols(bool cameraOn, bool microphoneOn)
{
    QList<PrivacySymbol> symbols;
    if (cameraOn) symbols.append({QStringLiteral("video.fill"), IslandTheme::systemGreen()});
    if (microphoneOn) symbols.append({QStringLiteral("mic.fill"), IslandTheme::systemOrange()});
    return symbols;
}

QColor privacyLabelColor(bool cameraOn) { return cameraOn ? IslandTheme::systemGreen() : IslandTheme::systemOrange(); }

QString downloadLabel(int count)
{
    return count < 2 ? islandText("Download") : islandText("%1 downloads").arg(QLocale().toString(count));
}

std::optional<QString> lockScreenTemperature(bool showWeather, std::optional<int> temperatureC)
{
    if (!showWeather || !temperatureC) return std::nullopt;
    return islandText("%1°").arg(QLocale().toString(*temperatureC));
}
