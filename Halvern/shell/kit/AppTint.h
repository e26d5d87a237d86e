#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// Every app's accent colour for its skin: hand-picked for well-known apps, else drawn from the
// app's icon, else the island's accent. Remembered per bundle identifier for the process's
// lifetime. Main thread.
namespace AppTint {

// The app's colour; the first answer for a bundle identifier stays, whatever `appName` later
// calls pass, and even when the app's icon or the island's accent changes. Icons are read
// elsewhere: the accent that stands in before the app's icon is read gives way to its colour
// once it is.
QColor tint(const QString& bundleID, const QString& appName);

// An icon's colour: the average of its premultiplied pixels (transparent ones count as black),
// with saturation held between 0.45 and 0.9 and brightness raised to at least 0.75. None for
// an empty image.
std::optional<QColor> fromIcon(const QImage& icon);

}  // namespace AppTint
