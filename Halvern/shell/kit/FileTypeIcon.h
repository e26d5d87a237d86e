#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The icon of a file's type from the desktop's icon theme, as a file manager shows it: the
// icon of its MIME type, else of the type's generic family. None when the theme has neither;
// callers then draw the tray kind's symbol. Kept per type for the process, misses too. Main
// thread.
namespace FileTypeIcon {

// `side` is in logical pixels; the image is made for `pixelRatio` and carries it.
std::optional<QImage> forFile(const QString& path, int side, qreal pixelRatio = 1);
// The same for a folder, which its name does not tell.
std::optional<QImage> forFolder(int side, qreal pixelRatio = 1);

}  // namespace FileTypeIcon
