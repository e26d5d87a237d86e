#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Opens the user's settings file (INI) for the app's store, so that a file Lumeva cannot
// understand is never overwritten. Each problem is logged once, naming the file:
// - a file that cannot be parsed, or cannot be read at all (a folder, no permission), is left
//   as it is; what could be read from it goes into a copy beside it, named by
//   recoveredPath(), and the store reads and writes that copy instead;
// - a file that reads but cannot be written keeps the session's changes in memory only.
// QSettings saves through a temporary file renamed over the old one, so a process killed
// while saving leaves either the old file or the new one; the empty lock such a process may
// leave is removed here, so the next save does not wait for it to go stale.
namespace SettingsFile {

std::unique_ptr<QSettings> open(const QString& path);

// Where the copy of an unreadable settings file goes.
QString recoveredPath(const QString& path);

}  // namespace SettingsFile
