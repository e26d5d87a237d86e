#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// What the small status accessories show, apart from their views.

// The two flashes that say whether something is now on or off.
enum class ToggleFlash { capsLock, dnd };

struct FlashLook {
    QString symbol;
    QColor color;  // of the symbol and the label
    QString label;
    // The symbol's size, so its glyph stands as tall as the label's size: the Caps Lock arrow
    // fills less of the icon font's square than the moon does.
    double symbolSize = kFlashTextSize;

    static constexpr double kFlashTextSize = 11;

    friend bool operator==(const FlashLook&, const FlashLook&) = default;
};

// "On" in the flash's own colour, or a dimmed "Off".
FlashLook flashLook(ToggleFlash flash, bool isOn);

struct PrivacySymbol {
    QString symbol;
    QColor color;

    friend bool operator==(const PrivacySymbol&, const PrivacySymbol&) = default;
};

// The symbols of what is in use, camera first; none when nothing is.
QList<PrivacySymbol> privacySymbols(bool cameraOn, bool microphoneOn);
// "On" is green while the camera is on, else orange.
QColor privacyLabelColor(bool cameraOn);

// "Download" for a single download, else the count: "3 downloads".
QString downloadLabel(int count);

// The temperature the lock screen shows, "7°": only with the setting on and a reading.
std::optional<QString> lockScreenTemperature(bool showWeather, std::optional<int> temperatureC);
