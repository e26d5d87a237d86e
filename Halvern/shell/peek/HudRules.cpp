#include "shell/peek/HudRules.h"

#include "shell/kit/IslandTheme.h"

#include <algorithm>
#include <cmath>

using island::IslandActivity;

namespace HudRules {

PeekLayout peekLayout(const std::optional<TransientActivity>& shown, bool hasMessage)
{
    if (!shown) return PeekLayout::card;
    if (island::usesNotchHUD(shown->kind)) return PeekLayout::hud;
    if (shown->kind == IslandActivity::notification && hasMessage) return PeekLayout::message;
    if (shown->kind == IslandActivity::home) return PeekLayout::greeting;
    return PeekLayout::card;
}

QList<QColor> peekGlyphColors(const std::optional<TransientActivity>& shown)
{
    if (shown && shown->kind == IslandActivity::calendar) return {IslandTheme::systemRed(), IslandTheme::systemPink()};
    return {IslandTheme::accentBlue(), IslandTheme::accent()};
}

QString symbol(const TransientActivity& activity)
{
    const std::optional<double> x = activity.value;
    switch (activity.kind) {
    case IslandActivity::brightness:
        if (!x || *x <= 0) return QStringLiteral("sun.min");
        if (*x > 1) return QStringLiteral("sun.max.fill");
        if (*x < 0.18) return QStringLiteral("sun.min");
        if (*x < 0.55) return QStringLiteral("sun.max");
        return QStringLiteral("sun.max.fill");
    case IslandActivity::volume:
        if (activity.symbol.contains(QLatin1String("slash")) || !x || *x <= 0)
            return QStringLiteral("speaker.slash.fill");
        if (*x > 1) return QStringLiteral("speaker.wave.3.fill");
        if (*x < 0.02) return QStringLiteral("speaker.slash.fill");
        if (*x < 0.34) return QStringLiteral("speaker.wave.1.fill");
        if (*x < 0.67) return QStringLiteral("speaker.wave.2.fill");
        return QStringLiteral("speaker.wave.3.fill");
    default: return activity.symbol;
    }
}

QString batterySymbol(const TransientActivity& activity)
{
    const std::optional<double> x = activity.value;
    if (activity.symbol.contains(QLatin1String("bolt"))) return QStringLiteral("battery.100percent.bolt");
    if (!x || *x <= 0) return QStringLiteral("battery.0percent");
    if (*x > 1) return QStringLiteral("battery.100percent");
    if (*x <= 0.1) return QStringLiteral("battery.0percent");
    if (*x <= 0.35) return QStringLiteral("battery.25percent");
    if (*x <= 0.65) return QStringLiteral("battery.50percent");
    if (*x <= 0.9) return QStringLiteral("battery.75percent");
    return QStringLiteral("battery.100percent");
}

QColor batteryColor(const TransientActivity& activity)
{
    const std::optional<double> x = activity.value;
    if (!x || *x <= 0.2) return IslandTheme::systemRed();
    if (activity.symbol.contains(QLatin1String("bolt"))) return IslandTheme::systemGreen();
    return IslandTheme::primary();
}

double shownLevel(const TransientActivity& activity)
{
    const double level = activity.value.value_or(0);
    return std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
}

bool isConnected(const TransientActivity& activity) { return activity.deviceConnected.value_or(false); }

bool isBudsDevice(const TransientActivity& activity, const std::optional<DeviceBatteryDetails>& battery)
{
    if (activity.symbol.contains(QLatin1String("airpod")) || activity.symbol.contains(QLatin1String("earbud")))
        return true;
    return battery && (battery->left || battery->right);
}

bool showsBatteryStrip(const TransientActivity& activity, const std::optional<DeviceBatteryDetails>& battery)
{
    return activity.kind == IslandActivity::connectivity && battery &&
           (battery->left || battery->caseLevel || battery->right || battery->single);
}

double stripHeight(const TransientActivity& activity, const std::optional<DeviceBatteryDetails>& battery)
{
    return showsBatteryStrip(activity, battery) ? batteryStripHeight : 0;
}

DeviceArt deviceArt(bool hasVideo, bool isBuds, bool hasBudsArt)
{
    if (hasVideo) return DeviceArt::video;
    if (isBuds && hasBudsArt) return DeviceArt::buds;
    return DeviceArt::symbol;
}

double ringFill(double target) { return std::isfinite(target) ? std::clamp(target, 0.12, 1.0) : 1.0; }

double ringFill(const std::optional<DeviceBatteryDetails>& battery)
{
    const std::optional<double> fraction = battery ? battery->ringFraction() : std::nullopt;
    return ringFill(fraction.value_or(1.0));
}

AirDropMark airDropMark(const TransientActivity& activity)
{
    // Nothing goes while the transfer waits for the user's choice.
    if (activity.airDropChoosing) return AirDropMark::choose;
    switch (activity.airDropPhase.value_or(SendPhase::sending)) {
    case SendPhase::completed: return AirDropMark::complete;
    case SendPhase::failed: return AirDropMark::failed;
    case SendPhase::sending: return AirDropMark::spinner;
    }
    return AirDropMark::spinner;
}

QList<StripEntry> stripEntries(const DeviceBatteryDetails& battery)
{
    QList<StripEntry> entries;
    if (battery.left) {
        entries.append({QStringLiteral("airpod.left"),
                        {QStringLiteral("B788_Left"), QStringLiteral("B788_airpod_left")},
                        *battery.left});
    }
    if (battery.caseLevel) {
        entries.append({QStringLiteral("airpods.chargingcase.wireless.fill"),
                        {QStringLiteral("B788_case-closed-charged")},
                        *battery.caseLevel});
    }
    if (battery.right) {
        entries.append({QStringLiteral("airpod.right"),
                        {QStringLiteral("B788_Right"), QStringLiteral("B788_airpod_right")},
                        *battery.right});
    }
    if (!battery.left && !battery.right && battery.single)
        entries.append({singleBatterySymbol(*battery.single), {}, *battery.single});
    return entries;
}

QString singleBatterySymbol(int level)
{
    if (level < 11) return QStringLiteral("battery.0percent");
    if (level <= 35) return QStringLiteral("battery.25percent");
    if (level <= 65) return QStringLiteral("battery.50percent");
    if (level <= 90) return QStringLiteral("battery.75percent");
    return QStringLiteral("battery.100percent");
}

bool isLowLevel(int level) { return level <= 20; }

double levelBarWidth(int level)
{
    // A device that reports more than 100 % still fills only its track.
    return std::clamp(level * levelTrackWidth / 100, 3.0, levelTrackWidth);
}

}  // namespace HudRules
