#pragma once

#include "calendar/CallSessionMonitor.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// ---- What the call views show ------------------------------------------------------------------

// The time since the call began, "m:ss" or "h:mm:ss"; 0:00 for a start in the future.
QString callElapsedText(const QDateTime& startedAt, const QDateTime& now);
// "Zoom" or "Google Meet", then " · just you" or " · 3 in call" once the count is known.
QString callSubtitle(const CallSessionMonitor::Session& session);

struct CallLabel {
    QString text;
    QColor color;
    friend bool operator==(const CallLabel&, const CallLabel&) = default;
};
// "on air" in red while the microphone is live, else "sharing" while the screen is shared.
std::optional<CallLabel> callStatusLabel(const CallSessionMonitor::Session& session);

struct CallChipLook {
    QString symbol;
    QColor tint;
    QString label;
    friend bool operator==(const CallChipLook&, const CallChipLook&) = default;
};
// The compact microphone chip: red while live, a dimmed white while muted or unknown.
CallChipLook callMicChip(std::optional<bool> micMuted);

// How a round button of the call card is filled.
enum class CallButtonStyle { active, idle, destructive };

struct CallButtonLook {
    CallSessionMonitor::ControlKind kind;
    QString symbol;
    QString caption;
    CallButtonStyle style;
    QString hint;  // the tooltip; the caption when empty
    bool enabled;  // what the call application cannot be asked for here is drawn dimmed and inert
    friend bool operator==(const CallButtonLook&, const CallButtonLook&) = default;
};
// The card's four buttons, microphone, video, share and leave, for the session.
std::array<CallButtonLook, 4> callButtons(const CallSessionMonitor::Session& session);
