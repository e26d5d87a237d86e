#include "shell/kit/SymbolTable.h"

#include <QHash>

#include <array>

namespace SymbolTable {
namespace {

constexpr SymbolGlyph kFallback{u"checkbox-blank-circle-outline", 0xF130};

// System symbol name → icon name → code point, from the font's own stylesheet (version 1.6.50).
constexpr std::array kEntries = std::to_array<Entry>({
    {u"airplayaudio", {u"speaker", 0xF4C3}},
    {u"airpod.left", {u"headphones", 0xF2CB}},
    {u"airpod.right", {u"headphones", 0xF2CB}},
    {u"airpods", {u"headphones", 0xF2CB}},
    {u"airpods.chargingcase.wireless.fill", {u"headphones-box", 0xF2CC}},
    {u"airpods.max", {u"headphones", 0xF2CB}},
    {u"airpods.pro", {u"headphones", 0xF2CB}},
    {u"airpodspro", {u"headphones", 0xF2CB}},
    {u"app.dashed", {u"application", 0xF614}},
    {u"arrow.clockwise", {u"refresh", 0xF450}},
    {u"arrow.counterclockwise", {u"rotate-left", 0xF465}},
    {u"arrow.down.circle", {u"arrow-down-bold-circle-outline", 0xF048}},
    {u"arrow.down.circle.fill", {u"arrow-down-bold-circle", 0xF047}},
    {u"arrow.forward", {u"arrow-right", 0xF054}},
    {u"arrow.up", {u"arrow-up", 0xF05D}},
    {u"arrow.up.circle", {u"arrow-up-bold-circle-outline", 0xF060}},
    {u"arrow.up.circle.fill", {u"arrow-up-bold-circle", 0xF05F}},
    {u"arrow.up.forward.app", {u"open-in-new", 0xF3CC}},
    {u"arrow.up.right", {u"arrow-top-right", 0xF05C}},
    {u"arrowshape.turn.up.left.fill", {u"reply", 0xF45A}},
    {u"arrowtriangle.up.fill", {u"menu-up", 0xF360}},
    {u"backward.fill", {u"rewind", 0xF45F}},
    {u"battery.0percent", {u"battery-outline", 0xF08E}},
    {u"battery.100percent", {u"battery", 0xF079}},
    {u"battery.100percent.bolt", {u"battery-charging-100", 0xF085}},
    {u"battery.25percent", {u"battery-20", 0xF07B}},
    {u"battery.50percent", {u"battery-50", 0xF07E}},
    {u"battery.75percent", {u"battery-70", 0xF080}},
    {u"beats.fitpro", {u"headphones", 0xF2CB}},
    {u"beats.headphones", {u"headphones", 0xF2CB}},
    {u"beats.powerbeatspro", {u"headphones", 0xF2CB}},
    {u"beats.solobuds", {u"headphones", 0xF2CB}},
    {u"beats.studiobuds", {u"headphones", 0xF2CB}},
    {u"bolt.fill", {u"flash", 0xF241}},
    {u"bookmark", {u"bookmark-outline", 0xF0C3}},
    {u"bookmark.fill", {u"bookmark", 0xF0C0}},
    {u"bubble.left.and.bubble.right.fill", {u"forum", 0xF28C}},
    {u"bubble.left.fill", {u"comment", 0xF17A}},
    {u"cable.connector", {u"usb", 0xF553}},
    {u"calendar", {u"calendar", 0xF0ED}},
    {u"calendar.badge.exclamationmark", {u"calendar-remove", 0xF0F4}},
    {u"camera.viewfinder", {u"crop-free", 0xF19F}},
    {u"capslock.fill", {u"keyboard-caps", 0xF30E}},
    {u"capsule.portrait.fill", {u"pill", 0xF402}},
    {u"checkmark", {u"check", 0xF12C}},
    {u"checkmark.circle.fill", {u"check-circle", 0xF5E0}},
    {u"checkmark.seal.fill", {u"verified", 0xF565}},
    {u"chevron.down", {u"chevron-down", 0xF140}},
    {u"chevron.left", {u"chevron-left", 0xF141}},
    {u"chevron.left.forwardslash.chevron.right", {u"code-tags", 0xF174}},
    {u"chevron.right", {u"chevron-right", 0xF142}},
    {u"chevron.up", {u"chevron-up", 0xF143}},
    {u"circle.dashed", {u"checkbox-blank-circle-outline", 0xF130}},
    {u"clipboard.fill", {u"clipboard", 0xF147}},
    {u"clock.fill", {u"clock", 0xF150}},
    {u"cloud.bolt.fill", {u"weather-lightning", 0xF593}},
    {u"cloud.fill", {u"weather-cloudy", 0xF590}},
    {u"cloud.fog.fill", {u"weather-fog", 0xF591}},
    {u"cloud.rain.fill", {u"weather-pouring", 0xF596}},
    {u"cloud.snow.fill", {u"weather-snowy", 0xF598}},
    {u"cloud.sun.fill", {u"weather-partlycloudy", 0xF595}},
    {u"computermouse.fill", {u"mouse", 0xF37D}},
    {u"cpu.fill", {u"chip", 0xF61A}},
    {u"doc.fill", {u"file", 0xF214}},
    {u"doc.on.doc", {u"content-copy", 0xF18F}},
    {u"dot.radiowaves.left.and.right", {u"access-point", 0xF002}},
    {u"earbuds", {u"headphones", 0xF2CB}},
    {u"ellipsis", {u"dots-horizontal", 0xF1D8}},
    {u"envelope", {u"email-outline", 0xF1F0}},
    {u"exclamationmark", {u"exclamation", 0xF205}},
    {u"exclamationmark.circle.fill", {u"alert-circle", 0xF028}},
    {u"exclamationmark.triangle.fill", {u"alert", 0xF026}},
    {u"externaldrive.fill", {u"harddisk", 0xF2CA}},
    {u"eye.slash", {u"eye-off", 0xF209}},
    {u"eye.slash.fill", {u"eye-off", 0xF209}},
    {u"flame.fill", {u"fire", 0xF238}},
    {u"folder", {u"folder", 0xF24B}},
    {u"forward.fill", {u"fast-forward", 0xF211}},
    {u"gamecontroller.fill", {u"gamepad-variant", 0xF297}},
    {u"gauge.with.needle", {u"gauge", 0xF29A}},
    {u"gearshape", {u"settings", 0xF493}},
    {u"gearshape.fill", {u"settings", 0xF493}},
    {u"globe", {u"web", 0xF59F}},
    {u"hand.draw.fill", {u"hand-pointing-right", 0xF2C7}},
    {u"hand.point.up.left.fill", {u"hand-pointing-right", 0xF2C7}},
    {u"hand.raised.fill", {u"human-handsup", 0xF64C}},
    {u"hand.tap.fill", {u"cursor-pointer", 0xF1B7}},
    {u"hand.wave.fill", {u"human-greeting", 0xF64A}},
    {u"hare.fill", {u"run", 0xF46E}},
    {u"headphones", {u"headphones", 0xF2CB}},
    {u"house.fill", {u"home", 0xF2DC}},
    {u"info", {u"information-variant", 0xF64E}},
    {u"info.circle", {u"information-outline", 0xF2FD}},
    {u"keyboard", {u"keyboard", 0xF30C}},
    {u"keyboard.fill", {u"keyboard", 0xF30C}},
    {u"link", {u"link-variant", 0xF339}},
    {u"lock.fill", {u"lock", 0xF33E}},
    {u"macwindow", {u"application", 0xF614}},
    {u"magnifyingglass", {u"magnify", 0xF349}},
    {u"message.fill", {u"message", 0xF361}},
    {u"mic.fill", {u"microphone", 0xF36C}},
    {u"mic.slash.fill", {u"microphone-off", 0xF36D}},
    {u"moon.fill", {u"weather-night", 0xF594}},
    {u"music.note", {u"music-note", 0xF387}},
    {u"paintbrush.pointed.fill", {u"brush", 0xF0E3}},
    {u"paintpalette.fill", {u"palette", 0xF3D8}},
    {u"pause.fill", {u"pause", 0xF3E4}},
    {u"person.crop.circle.fill", {u"account-circle", 0xF009}},
    {u"phone.down.fill", {u"phone-hangup", 0xF3F5}},
    {u"phone.fill", {u"phone", 0xF3F2}},
    {u"photo.fill", {u"image", 0xF2E9}},
    {u"play.circle.fill", {u"play-circle", 0xF40C}},
    {u"play.fill", {u"play", 0xF40A}},
    {u"plus", {u"plus", 0xF415}},
    {u"power", {u"power", 0xF425}},
    {u"record.circle.fill", {u"record", 0xF44A}},
    {u"rectangle.fill.on.rectangle.fill", {u"checkbox-multiple-blank", 0xF136}},
    {u"rectangle.on.rectangle", {u"checkbox-multiple-blank-outline", 0xF137}},
    {u"shuffle", {u"shuffle", 0xF49D}},
    {u"slider.horizontal.3", {u"tune", 0xF62E}},
    {u"sparkle", {u"auto-fix", 0xF068}},
    {u"sparkles", {u"auto-fix", 0xF068}},
    {u"speaker.slash.fill", {u"volume-off", 0xF581}},
    {u"speaker.wave.1.fill", {u"volume-low", 0xF57F}},
    {u"speaker.wave.2.fill", {u"volume-medium", 0xF580}},
    {u"speaker.wave.3.fill", {u"volume-high", 0xF57E}},
    {u"square.and.arrow.down.fill", {u"download", 0xF1DA}},
    {u"star", {u"star-outline", 0xF4D2}},
    {u"star.fill", {u"star", 0xF4CE}},
    {u"sun.max", {u"brightness-5", 0xF0DE}},
    {u"sun.max.fill", {u"white-balance-sunny", 0xF5A8}},
    {u"sun.min", {u"weather-sunny", 0xF599}},
    {u"text.alignleft", {u"format-align-left", 0xF262}},
    {u"timer", {u"timer", 0xF51B}},
    {u"trash", {u"delete", 0xF1C0}},
    {u"tray.and.arrow.down.fill", {u"package-down", 0xF3D4}},
    {u"tray.fill", {u"inbox", 0xF2FB}},
    {u"tray.full.fill", {u"archive", 0xF03C}},
    {u"video.fill", {u"video", 0xF567}},
    {u"video.slash.fill", {u"video-off", 0xF568}},
    {u"water.waves", {u"water", 0xF58C}},
    {u"xmark", {u"close", 0xF156}},
    {u"xmark.circle.fill", {u"close-circle", 0xF159}},
});

const QHash<QStringView, SymbolGlyph>& index()
{
    static const QHash<QStringView, SymbolGlyph> byName = [] {
        QHash<QStringView, SymbolGlyph> map;
        for (const Entry& entry : kEntries) map.insert(entry.symbol, entry.glyph);
        return map;
    }();
    return byName;
}

}  // namespace

std::span<const Entry> entries() { return kEntries; }

std::optional<SymbolGlyph> find(QStringView symbol)
{
    const auto it = index().constFind(symbol);
    if (it == index().constEnd()) return std::nullopt;
    return *it;
}

SymbolGlyph glyph(QStringView symbol)
{
    if (const std::optional<SymbolGlyph> known = find(symbol)) return *known;
    return kFallback;
}

SymbolGlyph fallback() { return kFallback; }

QString fontFile()
{
    return QStringLiteral("/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf");
}

}  // namespace SymbolTable
