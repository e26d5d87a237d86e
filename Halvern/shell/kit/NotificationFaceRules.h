#pragma once

#include "notifications/IslandNotification.h"
#include "notifications/NotificationSource.h"

#include <QRectF>
#include <QString>

// What a message's face and its app's badge show and where the badge sits, apart from their
// drawing.
namespace NotificationFace {

// The face's text: the sender's initials, or "?" when the sender has none.
QString avatarText(const IslandNotification& notification);
// The initials' pixel size on a face `size` across.
double initialsSize(double size);

// Where the badge goes on a face drawn in `face`: `face`'s width × 0.46 square, pushed out past
// the lower right corner by a tenth of the face's width each way.
QRectF badgeFrame(const QRectF& face);
// The room a face with its badge needs beyond its own square on the right and below.
double badgeOverhang(double size);

// The symbol on a badge drawn without the app's icon.
QString badgeSymbol(NotificationSource source);
// The symbol's pixel size on a badge `size` across.
double badgeSymbolSize(double size);

}  // namespace NotificationFace
