#pragma once

#include "platform/HotKeyGrab.h"

#include <QString>

// The names texts give the keys the app answers to, as a PC keyboard labels them ("Ctrl", "Alt",
// "Shift", "Super") and joined with "+", modifiers first in that order: "Alt+Super+M". Every
// text that names a key takes it from here.
// Which of the app's keys reach it whatever window is in front: where one reaches it only from
// some windows (a Wayland session hands it only the keys typed into XWayland's), no menu hints it.
struct KeysHeard {
    bool trayChord = true;
    bool transcribe = true;
};

namespace KeyNames {

QString modifiers(Qt::KeyboardModifiers modifiers);
// A hot key: its modifiers, then its key ("M" for the keysym m).
QString hotKey(const HotKey& key);

// The chord that opens the tray: Control and Alt pressed together and let go.
QString trayChord();
// The key held while two fingers swipe down over the island to open the tray.
QString traySwipeModifier();
// The hot key that starts and stops dictation.
QString transcribe();

}  // namespace KeyNames
