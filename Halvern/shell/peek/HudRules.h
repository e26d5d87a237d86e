#pragma once

#include "core/TransientActivity.h"
#include "sensing/DeviceBatteryDetails.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The choices a peek makes from its transient: how it is laid out and, beside the notch, which
// symbol, colour, art and status it shows. Free functions, so each rule is checked on its own.
namespace HudRules {

// How a peek shows its transient: beside the notch, as the newest message, as the greeting, or
// as a card with a glyph, title and subtitle.
enum class PeekLayout { hud, message, greeting, card };
// The layout for the shown transient; `hasMessage`: the inbox has a newest notification.
PeekLayout peekLayout(const std::optional<TransientActivity>& shown, bool hasMessage);
// The two colours of a card's glyph, first to last.
QList<QColor> peekGlyphColors(const std::optional<TransientActivity>& shown);

// The symbol beside the label: brightness and volume follow the level, every other activity
// shows its own symbol.
QString symbol(const TransientActivity& activity);
// The battery peek's symbol: the charging one, else the fill closest to the level.
QString batterySymbol(const TransientActivity& activity);
// The battery peek's colour: red at 20 % or less (charging or not), green while charging,
// else white.
QColor batteryColor(const TransientActivity& activity);
// The level a bar or percentage beside the notch shows: clamped to 0…1, 0 when absent.
double shownLevel(const TransientActivity& activity);

// The device is connected, as the event that made the peek said; a peek that says nothing
// counts as not connected.
bool isConnected(const TransientActivity& activity);
// A pair of earbuds: by its symbol, or by battery details that know an earbud.
bool isBudsDevice(const TransientActivity& activity, const std::optional<DeviceBatteryDetails>& battery);
// The battery strip under a connected device's flanks, when its details know any level.
bool showsBatteryStrip(const TransientActivity& activity, const std::optional<DeviceBatteryDetails>& battery);
inline constexpr double batteryStripHeight = 32;
double stripHeight(const TransientActivity& activity, const std::optional<DeviceBatteryDetails>& battery);

// What stands left of a device's notch: its clip, the earbud drawings, or its symbol.
enum class DeviceArt { video, buds, symbol };
DeviceArt deviceArt(bool hasVideo, bool isBuds, bool hasBudsArt);
// How far the connection ring fills: the device's level, a short arc for a very low one, all
// of it when the level is unknown.
double ringFill(const std::optional<DeviceBatteryDetails>& battery);
double ringFill(double target);

// The AirDrop status right of the notch, by the transfer's phase.
enum class AirDropMark { spinner, choose, complete, failed };
AirDropMark airDropMark(const TransientActivity& activity);

// One entry of the battery strip: its symbol, the drawings that stand for it (the first one
// that exists; none for a single battery) and its level in whole percent.
struct StripEntry {
    QString symbol;
    QList<QString> art;
    int level = 0;

    friend bool operator==(const StripEntry&, const StripEntry&) = default;
};
// Left earbud, case, right earbud, in that order; a single battery only when no earbud is
// known.
QList<StripEntry> stripEntries(const DeviceBatteryDetails& battery);
// A single battery's symbol by its level.
QString singleBatterySymbol(int level);
// A level shown in red.
bool isLowLevel(int level);
// The strip's level bar: a track 26 wide, filled in proportion, never less than 3 nor past the track.
inline constexpr double levelTrackWidth = 26;
double levelBarWidth(int level);

}  // namespace HudRules
