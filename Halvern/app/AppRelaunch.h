#pragma once

#include <QString>
#include <QStringList>

// Restarts the app: the updater after installing, the wizard after a Full Disk Access grant,
// and settings that need a fresh process.
namespace AppRelaunch {

// The environment variable that marks a process as the relaunch of one that is quitting.
inline constexpr char markVariable[] = "LUMEVA_RELAUNCH";

// Starts a new instance of this program with `arguments` and quits this one once the new one
// has started; the new instance waits until this one has quit. When the start fails the app
// says so in the log and quits all the same.
void relaunch(const QStringList& arguments);

// Starts `program` (the updater names the freshly installed one) with `arguments` and quits
// this process. False, logged, when the new one did not start.
bool relaunchProgram(const QString& program, const QStringList& arguments);

// Starts `program` detached with `arguments`, each handed over unchanged (no shell), marked as
// a relaunch. Whether it started.
bool startRelaunch(const QString& program, const QStringList& arguments);

// Whether this process is a relaunch. Clears the mark, so that processes this one starts do
// not inherit it.
bool takeRelaunchMark();

}  // namespace AppRelaunch
