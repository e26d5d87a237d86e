#pragma once

#include <QString>

#include <array>
#include <optional>

// A colour as red, green, blue and alpha, 0…1.
using ColorComponents = std::array<double, 4>;

// "#rgb", "#rrggbb" or "#rrggbbaa" as components; nothing for anything else.
std::optional<ColorComponents> colorComponentsFromHex(const QString& text);
