#pragma once

#include "tray/TrayItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The tray's index file, "index.json": one JSON array of item objects, newest first.
//
// The file lives in the user's data folder where anything may have edited it, so the reader is
// strict: a value of the wrong type, a missing required key, an unknown kind, a malformed id, a
// hash that is not 64 lower-case hex digits or a relative path rejects the whole file. Optional
// keys may be absent or null; unknown keys are ignored; a missing "pinned" reads as false.
namespace TrayIndex {

// Larger files are not read at all: the cap keeps a real index far below this.
inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the origin of "capturedAt".
inline constexpr qint64 referenceDateOffset = 978307200;

QByteArray encode(const QList<TrayItem>& items);

struct Decoded {
    std::optional<QList<TrayItem>> items;  // none when the file is rejected
    QString error;                         // why it was rejected; never quotes the file's contents
};
Decoded decode(const QByteArray& bytes);

// The items a start keeps of a decoded index, in file order: those whose file or folder still
// exists (items without a path always stay), and of several with the same kind and text (or
// path, or id) only the first, the newer one. Items repeating an earlier item's id go too.
// Each kept item's path is marked as the folder it may now be.
QList<TrayItem> keepLoadable(const QList<TrayItem>& items);

}  // namespace TrayIndex
