#include "shell/IslandTheme.h"

namespace IslandTheme {
namespace {

QColor& currentAccent()
{
    static QColor accent = brand();
    return accent;
}

}  // namespace

QColor brand() { return QColor::fromRgbF(0.953f, 0.294f, 0.22f); }
QColor accent() { return currentAccent(); }
QColor accentBlue() { return QColor::fromRgbF(0.3f, 0.64f, 1.0f); }
QColor secondaryText() { return QColor::fromRgbF(1, 1, 1, 0.58f); }
QColor tertiaryText() { return QColor::fromRgbF(1, 1, 1, 0.35f); }
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

QColor accentFor(const std::optional<QColor>& desktopAccent)
{
    return desktopAccent && desktopAccent->isValid() ? *desktopAccent : brand();
}

bool useDesktopAccent(const std::optional<QColor>& desktopAccent)
{
    const QColor next = accentFor(desktopAccent);
    if (next == currentAccent()) return false;
    currentAccent() = next;
    return true;
}

}  // namespace IslandTheme
