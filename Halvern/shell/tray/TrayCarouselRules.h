#pragma once

#include "tray/TrayItem.h"

#include <QList>
#include <QMimeData>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The tray strip's rules: where its cards lie and snap, what a click does to the selection,
// what a card's menu offers and what dragging one card carries.
namespace TrayCarouselRules {

// ---- Geometry ---------------------------------------------------------------------------------

inline constexpr double cardWidth = 132;
inline constexpr double cardHeight = 140;
inline constexpr double spacing = 10;
// Before the first card and after the last.
inline constexpr double margin = 24;
inline constexpr double pitch = cardWidth + spacing;
// The strip fades out over this fraction of its width at each end, never further in than the
// margin: a card at rest on the margin is drawn whole.
inline constexpr double edgeFade = 0.06;
// The fraction of a strip `viewWidth` wide that each end fades over.
double fadeFraction(double viewWidth);
// A stepped wheel's notch (120 eighths of a degree) moves the strip by one card.
inline constexpr double pointsPerNotch = pitch;
// How long the wheel must rest before the strip snaps to a card: X11 reports no end of a
// scroll, so a pause stands for it.
inline constexpr double snapPause = 0.14;

// The scrolled content's width for `count` cards.
double contentWidth(int count);
// How far the strip may scroll in a view `viewWidth` wide.
double maxOffset(int count, double viewWidth);
// A card's left edge in the view when the strip is scrolled by `offset`.
double cardX(int index, double offset);
// The card whose leading edge is nearest the leading margin at `offset`; none without cards.
std::optional<int> focusIndex(double offset, int count);
// Where the strip comes to rest from `offset`: a card's leading edge on the leading margin,
// within what the strip can scroll.
double snapped(double offset, int count, double viewWidth);
// The offset that brings card `index` to the leading margin, within what the strip can scroll.
double offsetFor(int index, int count, double viewWidth);
// How far one wheel event scrolls the strip, in points (positive: towards the later cards).
// Precise deltas count as they are; a stepped wheel by notches. The larger axis wins, so a
// vertical wheel, with or without Shift, scrolls the strip too.
double wheelPoints(QPointF angleDelta, QPointF pixelDelta);

// ---- Focus ------------------------------------------------------------------------------------

// The card in focus after the list changed: the same card while it is still shown, else the
// first card (none for an empty list).
std::optional<QUuid> focusAfterChange(const QList<TrayItem>& items, const std::optional<QUuid>& focused);

// ---- Clicks -----------------------------------------------------------------------------------

struct Modifiers {
    bool shift = false;
    bool command = false;  // Ctrl on this desktop
};

enum class ClickEffect {
    copy,        // a plain click: copy the card back; it becomes the anchor
    rangeAdded,  // Shift: the cards from the anchor to this one joined the selection
    toggled,     // Command: the card left or joined the selection
};

// Applies a click on `clicked` to the selection and the range anchor and tells what else to
// do. A Shift-click without an anchor in the list falls back to Command or a plain click.
ClickEffect click(const QList<TrayItem>& items, const QUuid& clicked, Modifiers modifiers, QSet<QUuid>& selection,
                  std::optional<QUuid>& anchor);

// ---- Menu -------------------------------------------------------------------------------------

enum class MenuAction { copy, open, pin, reveal, airDrop, separator, remove };

struct MenuEntry {
    QString title;  // empty for the separator
    MenuAction action = MenuAction::copy;
    bool destructive = false;

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// A card's context menu, in order; "Send to device" only for a file and while `canSend`.
QList<MenuEntry> menuEntries(const TrayItem& item, bool canSend = false);

// ---- Single-card drag -------------------------------------------------------------------------

// What dragging one card carries: texts and colours their text; a link its URL when the text
// is one; images, files and captures their file; anything else the item's one-line caption.
std::unique_ptr<QMimeData> dragData(const TrayItem& item);

}  // namespace TrayCarouselRules
