#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>

// The files the app keeps for the user (its settings, the tray's index, the agent's settings
// and hook script, desktop entries): how they are read at start and how they are replaced.
//
// A path is used only when it names a regular file of this user, or a link that leads to one
// (the file it leads to is then read and replaced, the link stays). Anything else (a
// FIFO, a device, a socket, a folder, a link that loops or leads nowhere, someone else's file)
// is refused: it is never read, so it cannot hold the app, and never replaced.
namespace UserFile {

// A file only its owner reads and writes; a script only its owner runs; a folder the app makes.
constexpr mode_t privateFile = 0600;
constexpr mode_t privateScript = 0700;
constexpr mode_t privateFolder = 0700;

struct Reading {
    // tooLarge: a regular file over the limit, not read.
    enum class State { missing, read, tooLarge, refused };
    State state = State::missing;
    QByteArray bytes;  // what was read; possibly empty
    QString error;     // why a file was not read, naming it
};

// The content of the file at `path`, of at most `maxBytes` bytes.
// Opened without blocking and checked again on the open descriptor, so a path swapped between
// the check and the read is refused too.
Reading read(const QString& path, qint64 maxBytes);

// Replaces the content of the file at `path` with `bytes`, or creates it, with exactly the
// permissions `mode` (a replaced file's wider mode is not carried over). The bytes go to a
// temporary file in the same folder, every write checked, synced to disk and its size checked
// there, then renamed over the file and the folder synced. Missing folders on the way are
// created with privateFolder; existing ones are left as they are. On any failure the file is
// left as it was, the temporary is removed, and the error is returned, naming the path.
std::optional<QString> write(const QString& path, const QByteArray& bytes, mode_t mode = privateFile);

// How long a save may take, from making its temporary to renaming it over the file. The largest
// file the app saves, the tray's index (at most 64 MB), is written and synced within about a
// minute even on a disk that takes a megabyte a second; a temporary left untouched for longer
// belongs to no save still running, in this process or another.
constexpr std::chrono::minutes longestSave{10};

// What write() puts between the file's name and the six random letters or digits of its
// temporary: "lumeva.ini.lumeva-unfinished-save-a1B2c3". Nobody names a file so, and a leftover
// says what it is.
constexpr char temporaryMarker[] = ".lumeva-unfinished-save-";

// Removes the temporaries that saves of the file at `path` (a link followed, as write() does)
// left behind when their process was killed in the middle: regular files of this user named by
// the file's name, temporaryMarker and six letters or digits, that nothing has written to for
// longestSave (one written more recently may be a save of another instance, still running).
// Nothing else goes: not a name of the user's own, however alike ("lumeva.ini.bak001"), nor what
// versions that named their temporaries "<file>.XXXXXX" left, which no rule tells apart from the
// user's copies. Run at start, before the first save of the file; returns how many went.
int removeAbandonedTemporaries(const QString& path);

// Creates `folder` and any missing parent with privateFolder; an existing folder is left as it
// is. The error, naming the folder, or none.
std::optional<QString> makeFolder(const QString& folder);

}  // namespace UserFile
