#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace LocalFile {

// Whether `path` names a place from the root of this computer's file system. Qt also counts its
// own embedded resources (":/…") as absolute; a path read from outside never means those.
inline bool isAbsolutePath(const QString& path) { return path.startsWith(u'/'); }

// The whole content of the regular file at `path` when it holds 1 to `maxBytes` bytes; none
// for anything else (a missing file, a folder, a FIFO or a device, an empty or larger file, a
// file that grew while read). Never blocks on what the path names, and the check and the read
// are made on the same open file, so the path cannot be swapped between them.
std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes);

}  // namespace LocalFile
