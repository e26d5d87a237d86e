#pragma once

#include "tray/TrayItem.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// What a tray item's own values show as on its card and in the compact flash. Pure functions:
// the texts come from other apps and are only read.
namespace TrayItemLook {

// The system symbol of a kind, used by the card's footer, its image fallback and the flash.
QString kindSymbol(TrayItemKind kind);

// The host of a link text without a leading "www."; the text itself when it is no URL with a
// host; empty without a text.
QString domain(const std::optional<QString>& text);

// A colour item's "#RRGGBB": everything after the first character, when that is exactly six
// hexadecimal digits, as 0xRRGGBB; none otherwise.
std::optional<quint32> swatchRgb(const std::optional<QString>& text);
// The swatch the text names, opaque; the neutral gray for a text that names none.
QColor swatchColor(const std::optional<QString>& text);
// Whether black text reads better than white on the swatch: its weighted luminance
// (0.299 R + 0.587 G + 0.114 B, components 0 to 255) above 150. False for no swatch.
bool swatchIsLight(const std::optional<QString>& text);
// The gray of a colour text that names no colour.
QColor unreadableSwatch();

// When an item was captured, said from `now`: "now" within a minute either way, else the
// largest whole unit in abbreviated form, "5 min. ago", "2 hr. ago", "3 days ago", "in 2 hr.".
QString relativeTime(const QDateTime& capturedAt, const QDateTime& now);

// Whether the card's footer shows the item's size: only for items backed by a file (not a
// folder, whose entry's size says nothing of what it holds), and only when the size is known
// (at least one byte).
bool showsSize(const TrayItem& item);

// The name a file card shows: the last component of the path, as visibleText() shows another
// program's text (a right-to-left override in it shows, and turns nothing round); "File"
// without a path.
QString fileName(const std::optional<QString>& filePath);

// The words the compact flash shows: a file's name (a finished download is known by it), else
// the kind's word ("Color", "Link").
QString flashText(const TrayItem& item);

// The symbol the compact flash shows before the kind's word.
QString flashSymbol(TrayItemKind kind);

}  // namespace TrayItemLook
