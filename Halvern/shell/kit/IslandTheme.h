#pragma once

#include <QColor>

#include <optional>

// The island's shared colours. All but `accent` are fixed; `accent` follows the desktop's
// accent colour when the desktop exposes one and is the brand colour otherwise. It is a
// plain value, read as views are built and painted: the island's root view hands it the
// desktop's accent as the session reports it (AppModel::accentColorChanged) and rebuilds.
namespace IslandTheme {

QColor brand();
QColor accent();
QColor accentBlue();
// Text and symbols at full weight.
QColor primary();
QColor secondaryText();
QColor tertiaryText();
// White at the given opacity, the island's colour for text and glyphs of lesser weight.
QColor white(double opacity);
// The island's own body: black.
QColor body();
// Black at the given opacity: the island's shadow and its glass tint.
QColor black(double opacity);
// The island's menus: a surface a shade lighter than the body, so a menu over the island
// still reads as its own sheet.
QColor menuSurface();

// The desktop's dark-mode system colours, for what carries a meaning of its own.
QColor systemRed();  // recording, an imminent event
QColor systemPink();
QColor systemOrange();  // the microphone in use
QColor systemGreen();   // the camera in use, a call
QColor systemIndigo();  // Focus on
QColor systemYellow();  // a pinned tray item

// Colours of single elements.
QColor focusTimer();       // the running focus timer's symbol and countdown
QColor joinButton();       // the Join button of an imminent meeting...
QColor joinButtonLabel();  // ...and its label
QColor charging();         // a battery that charges
QColor airDrop();          // AirDrop's waves and its transfer spinner

// The accent for what the desktop reports: its own accent colour, or the brand colour when
// it has none.
QColor accentFor(const std::optional<QColor>& desktopAccent);

// Sets `accent` from what the desktop reports; the only way `accent` changes. Returns
// whether it took a new value.
bool useDesktopAccent(const std::optional<QColor>& desktopAccent);

}  // namespace IslandTheme
