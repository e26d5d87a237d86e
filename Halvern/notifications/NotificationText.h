#pragma once

#include <QString>

namespace NotificationText {

// Cleans a notification title or body for one-line display: control, format and
// default-ignorable characters (zero-width spaces, joiners, direction marks, variation
// selectors...) are removed, and a line break or tab between words becomes one space, so
// two lines do not run together. Trimming is left to the caller.
QString sanitize(const QString& text);

}  // namespace NotificationText
