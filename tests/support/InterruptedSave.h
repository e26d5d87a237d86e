#pragma once

#include <QString>

// Saves over the file at `path` through UserFile::write in a child process that is killed in the
// middle of writing (a file-size limit stops it, and the signal that comes with it ends it): what
// stays beside the file is what any save cut short by a kill leaves. The leftover's name, or
// empty when the child left none or was not killed while writing.
QString leaveInterruptedSave(const QString& path);
