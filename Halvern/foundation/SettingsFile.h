#pragma once

#include "foundation/SettingsStore.h"

#include <QString>

#include <memory>

// Opens the user's settings file (INI) for the app's store, so that a file Lumeva cannot
// understand is never overwritten. Each problem is logged once, naming the file:
// - a file that cannot be parsed, or cannot be read at all (a folder, a FIFO or a device, a link
//   that loops or leads nowhere, no permission), is left as it is; what could be read from it
//   goes into a copy beside it, named by recoveredPath(), and the store reads and writes that
//   copy instead. That happens once: while the file stays as it is, later starts read and
//   write the copy (when the copy cannot be used either, both stay and changes last until
//   Lumeva quits);
// - a file that reads but cannot be written keeps the session's changes in memory only.
// Saves replace the file through UserFile::write, so a process killed while saving, or a full
// disk, leaves either the old file or the new one.
namespace SettingsFile {

std::unique_ptr<SettingsStore> open(const QString& path);

// Where the copy of an unreadable settings file goes.
QString recoveredPath(const QString& path);

}  // namespace SettingsFile
