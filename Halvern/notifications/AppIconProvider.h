#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Apps' icons by bundle identifier or app name, 64 x 64 logical pixels at the screens' pixel
// ratio, from the app's desktop entry. Found icons are kept for the process's lifetime; a miss
// is looked up again at the next call. Main thread.
namespace AppIconProvider {

// The icon of the app with this bundle identifier (through its Linux desktop ids, or the
// identifier itself as a desktop id), else of the installed app named `appName`. None when
// both are empty or nothing installed answers.
std::optional<QImage> icon(const QString& bundleID, const QString& appName);

// An image file named by a desktop entry, read only when it is a regular file of a sane size
// whose picture is no larger than an icon can be, scaled to fit `side` x `side` device pixels.
std::optional<QImage> readIconFile(const QString& path, int side);

}  // namespace AppIconProvider
