#pragma once

// GLib's default main context and Qt's event loop. Qt on Linux runs its event loop on GLib's
// main context (unless QT_NO_GLIB is set), so the signals and asynchronous replies of GLib-based
// libraries arrive on the GUI thread's own loop, with nothing to poll.
namespace GLibMainLoop {

// Whether this thread's Qt event loop iterates GLib's default main context.
bool runsOnThisThread();

}  // namespace GLibMainLoop
