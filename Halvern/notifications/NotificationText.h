#pragma once

#include <QString>

namespace NotificationText {

// Cleans a notification title or body for one-line display: control, format and
// default-ignorable characters (zero-width spaces, joiners, direction marks, variation
// selectors...) are removed, and a line break or tab between words becomes one space, so
// two lines do not run together. Trimming is left to the caller.
QString sanitize(const QString& text);

// The longest title and body kept of a notification, in UTF-16 units: text from other apps is
// cut to these before it is cleaned, so it costs bounded work and memory.
inline constexpr qsizetype maxTitleLength = 512;
inline constexpr qsizetype maxBodyLength = 4096;

// `text` cut to at most `maxLength` UTF-16 units, never between the halves of a surrogate pair.
QString truncated(const QString& text, qsizetype maxLength);

}  // namespace NotificationText
