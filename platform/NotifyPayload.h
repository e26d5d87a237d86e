#pragma once

#include "platform/NotificationMonitor.h"

#include <QByteArray>
#include <QString>

#include <optional>

typedef struct _GVariant GVariant;

// The arguments of a Notify call to the session's notification server, as any program may send
// them: checked, bounded and turned into plain text.
namespace NotifyPayload {

// Longest kept lengths, in UTF-16 units; longer texts are cut at a character boundary.
inline constexpr qsizetype maxAppName = 128;
inline constexpr qsizetype maxDesktopEntry = 255;
inline constexpr qsizetype maxSummary = 512;
inline constexpr qsizetype maxBody = 4096;
// The longest file path read from an image hint or the app icon, in bytes.
inline constexpr qsizetype maxImagePath = 4096;
// A body's markup is read only this far.
inline constexpr qsizetype maxBodyMarkup = 4 * maxBody;

// The notification of a Notify call's arguments (app_name, replaces_id, app_icon, summary,
// body, actions, hints, expire_timeout): none when they are not of the type
// "(susssasa{sv}i)" or the "desktop-entry" hint is not a string. A desktop entry that is not a
// plain desktop id is left out. The picture comes from the "image-data" hint's pixels when they
// are valid; otherwise `imagePath` names the local file of the "image-path" hint or of an
// app icon that is a file path, which the caller reads (NotificationImage::fromFile).
std::optional<PostedNotification> decode(GVariant* arguments);

// The same from the arguments in GVariant's serialized form, of the type `typeString`: data
// from outside, checked as untrusted. A type string that names no definite type gives none.
std::optional<PostedNotification> decodeSerialized(const QByteArray& data, const QByteArray& typeString);

// The text of a notification body in the server's markup: the tags b, i, u, a, img and br are
// dropped (br becomes a line break), the five named entities and numeric character references
// are replaced by their characters; anything else, a "<" that starts no such tag included, stays
// as written. The result is shown as plain text and never read as markup again.
QString plainText(const QString& markup);

// `text` cut to at most `length` UTF-16 units without splitting a surrogate pair.
QString bounded(const QString& text, qsizetype length);

}  // namespace NotifyPayload
