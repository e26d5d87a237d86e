#pragma once

#include "calendar/CalendarEventItem.h"

#include <QWidget>

class JoinButton;
class NotificationAvatarView;
class ProgressRing;

// ---- Rules ---------------------------------------------------------------------------------

// The two flashes that say whether something is now on or off.
enum class ToggleFlash { capsLock, dnd };

struct FlashLook {
    QString symbol;
    QColor color;  // of the symbol and the label
    QString label;

    friend bool operator==(const FlashLook&, const FlashLook&) = default;
};

// Joins a meeting from the island: a tick, then its link opens in the browser. Events without
// a web link are left alone.
void joinMeeting(const CalendarEventItem& event);
