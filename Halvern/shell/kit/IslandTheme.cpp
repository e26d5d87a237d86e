#include "shell/kit/IslandTheme.h"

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
QColor primary() { return Qt::white; }
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
QColor body() { return Qt::black; }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }
QColor menuSurface() { return QColor(28, 28, 30); }

QColor systemRed() { return QColor(255, 69, 58); }
QColor systemPink() { return QColor(255, 55, 95); }
QColor systemOrange() { return QColor(255, 159, 10); }
QColor systemGreen() { return QColor(48, 209, 88); }
QColor systemIndigo() { return QColor(94, 92, 230); }
QColor systemYellow() { return QColor(255, 214, 10); }

QColor focusTimer() { return QColor::fromRgbF(1.0f, 0.58f, 0.16f); }
QColor joinButton() { return QColor::fromRgbF(0.2f, 0.7f, 0.38f); }
QColor joinButtonLabel() { return black(0.85); }
QColor charging() { return QColor::fromRgbF(0.24f, 0.78f, 0.42f); }
QColor airDrop() { return QColor::fromRgbF(0.28f, 0.62f, 1.0f); }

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
