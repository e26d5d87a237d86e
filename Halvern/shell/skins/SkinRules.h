#pragma once

#include "skins/SkinCatalog.h"

#include <QDateTime>
#include <QString>

// The tool tip of a compact tab button: "Previous tab", "Next tab", "New tab", else the symbol.
QString compactControlHelp(const QString& symbol);
// What the generic skin says under an app's name when its window gives no context.
QString skinKindLabel(SkinKind kind);
// How long an app has been in front at `now`: 0 for a time in the future or an unknown start.
double secondsInFront(const QDateTime& activatedAt, const QDateTime& now);
