#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Browser control for the Chromium family: its browsers show their windows' insides on the
// accessibility bus only when started with `--force-renderer-accessibility`, and Debian's
// launcher takes no per-user flags. So each installed browser gets a user-level copy of its
// desktop entry (in the user's applications folder, which shadows the system's) whose every
// Exec line carries the flag. A browser already running keeps its old flags until restarted.
namespace BrowserControlEntries {

inline constexpr const char* kFlag = "--force-renderer-accessibility";
// The largest desktop entry taken in.
inline constexpr qint64 kMaxEntryBytes = 256 * 1024;

// The desktop ids of the Chromium-family browsers, Debian's own first.
const QStringList& desktopIds();

// `entry` with the flag after the program of every Exec line that lacks it; none when the
// entry has no Exec line or is not text.
std::optional<QByteArray> withFlag(const QByteArray& entry);
// Every Exec line of `entry` carries the flag (and there is one).
bool hasFlag(const QByteArray& entry);

// Where entries are looked for: the user's applications folder and the system's, in order.
struct Folders {
    QString user;        // $XDG_DATA_HOME/applications
    QStringList system;  // each of $XDG_DATA_DIRS with /applications
    static Folders current();
};

// The ids of the installed browsers (a system entry exists).
QStringList installed(const Folders& folders);
// Whether every installed browser starts with the flag (and one is installed).
bool isOn(const Folders& folders);
// Writes the user-level entries of every installed browser (a user's own entry is edited in
// place, never replaced by the system's); the ids written, or the failure's message.
struct Outcome {
    QStringList written;
    std::optional<QString> error;
};
Outcome switchOn(const Folders& folders);

}  // namespace BrowserControlEntries
