#pragma once

#include "platform/NotifyPayload.h"

#include <QString>

namespace NotificationText {

// Cleans a notification title or body for one-line display: control, format and
// default-ignorable characters (zero-width spaces, joiners, direction marks, variation
// selectors...) are removed, and a line break or tab between words becomes one space, so
// two lines do not run together. Trimming is left to the caller.
QString sanitize(const QString& text);

// The longest title and body kept of a notification, in UTF-16 units: text from other apps is
// cut to these before it is cleaned, so it costs bounded work and memory.
inline constexpr qsizetype maxTitleLength = NotifyPayload::maxSummary;
inline constexpr qsizetype maxBodyLength = NotifyPayload::maxBody;

}  // namespace NotificationText
