#!/usr/bin/env python3
"""A mouse and a keyboard for a wlroots compositor that has none (sway's headless backend).

usage: virtual_input.py WIDTH HEIGHT   (in the session: WAYLAND_DISPLAY, XDG_RUNTIME_DIR)

Adds one pointer and one keyboard (US layout) to the compositor's seat through its virtual
pointer and keyboard protocols, as a remote desktop program does, and keeps them while standard
input is open: a device that comes and goes makes XWayland take a key pressed as it arrives for
one held before (no press reaches the window), and sway 1.7 crashes when a pointer leaves the
seat while an X11 window has it. Each line read is one action, sent as a device sends it, then
"ok" is printed once the compositor has handled it:
  move X Y     the pointer to (X, Y) on the output, gliding there as a hand moves a mouse
  press N      a button down (1 left, 2 middle, 3 right)
  release N
  wheel N      N notches of the wheel (positive: rolled towards the user, down)
  key NAME     a key pressed and let go (one of KEYS)
The compositor then moves its own cursor and tells its clients, XWayland's included, as it does
for a user's mouse. Speaks the Wayland wire protocol itself: no binding is needed.
"""

import array
import os
import socket
import tempfile
import struct
import sys
import time

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
KEYS = {"Escape": 1, "Return": 28, "space": 57}  # evdev codes
# The compositor compiles this against the system's XKB data and gives its clients the result.
KEYMAP = """xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc+us+inet(evdev)" };
};
"""
XKB_V1 = 1
# The longest step of a glide. XWayland puts its pointer where the compositor says it entered a
# window plus the relative motion of that same event, so a pointer jumping onto a window in one
# event lands that far beyond it (a press there misses the window): a mouse moves in short steps.
GLIDE_STEP = 6
WHEEL_STEP = 15.0  # the distance a wheel's notch scrolls, as libinput reports it
AXIS_SOURCE_WHEEL = 0
VERTICAL = 0


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def fixed(value):
    return struct.pack("<i", int(value * 256))


class Connection:
    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.next_id = 2  # 1 is the display
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, payload=b"", fd=None):
        message = struct.pack("<II", target, (8 + len(payload)) << 16 | opcode) + payload
        if fd is None:
            self.socket.sendall(message)
        else:
            self.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))])

    def events(self):
        """Reads events until the next sync's callback is done; yields (object, opcode, payload)."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            while len(self.buffer) < 8:
                chunk = self.socket.recv(65536)
                if not chunk:
                    raise EOFError("the compositor closed the connection")
                self.buffer += chunk
            target, header = struct.unpack_from("<II", self.buffer)
            size = header >> 16
            while len(self.buffer) < size:
                self.buffer += self.socket.recv(65536)
            payload, self.buffer = self.buffer[8:size], self.buffer[size:]
            if target == 1 and header & 0xFFFF == 0:  # wl_display.error
                raise RuntimeError(f"protocol error: {payload!r}")
            if target == callback:
                return
            yield target, header & 0xFFFF, payload


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
    wl = Connection(path)
    registry = wl.new_id()
    wl.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_ = {}
    for target, opcode, payload in wl.events():
        if target == registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from("<II", payload)
            interface = payload[8:8 + length - 1].decode()
            globals_[interface] = name

    def bind(interface, version):
        if interface not in globals_:
            sys.exit(f"the compositor offers no {interface}")
        new = wl.new_id()
        wl.send(registry, 0, struct.pack("<I", globals_[interface]) + string(interface) + struct.pack("<II", version, new))
        return new

    # A client numbers its new objects in the order it makes them.
    seat = bind("wl_seat", 1)
    pointers = bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = wl.new_id()
    wl.send(pointers, 0, struct.pack("<II", seat, pointer))
    keyboards = bind("zwp_virtual_keyboard_manager_v1", 1)
    keyboard = wl.new_id()
    wl.send(keyboards, 0, struct.pack("<II", seat, keyboard))
    with tempfile.TemporaryFile() as keymap:
        keymap.write(KEYMAP.encode() + b"\0")
        keymap.flush()
        wl.send(keyboard, 0, struct.pack("<II", XKB_V1, keymap.tell()), fd=keymap.fileno())
        for _ in wl.events():
            pass
    print("ok", flush=True)

    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def send(opcode, payload=b""):
        """One event of the pointer, as one frame the compositor has handled on return."""
        wl.send(pointer, opcode, payload)
        wl.send(pointer, 4)  # frame
        for _ in wl.events():
            pass

    at = None  # where the pointer is; it jumps to its first place

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        action, values = words[0], [int(w) for w in words[1:] if w.lstrip("-").isdigit()]
        if action == "move":
            x, y = values
            steps = max(1, -(-max(abs(x - at[0]), abs(y - at[1])) // GLIDE_STEP)) if at else 1
            for step in range(1, steps + 1):
                sx, sy = (x, y) if not at else (at[0] + (x - at[0]) * step // steps, at[1] + (y - at[1]) * step // steps)
                send(1, struct.pack("<IIIII", now(), sx, sy, width, height))  # motion_absolute
            at = (x, y)
        elif action in ("press", "release"):
            send(2, struct.pack("<III", now(), BUTTONS[values[0]], int(action == "press")))
        elif action == "key":
            for state in (1, 0):
                wl.send(keyboard, 1, struct.pack("<III", now(), KEYS[words[1]], state))
                for _ in wl.events():
                    pass
        elif action == "wheel":
            wl.send(pointer, 5, struct.pack("<I", AXIS_SOURCE_WHEEL))
            send(7, struct.pack("<II", now(), VERTICAL) + fixed(WHEEL_STEP * values[0]) +
                 struct.pack("<i", values[0]))  # axis_discrete
        else:
            sys.exit(f"unknown action {action!r}")
        print("ok", flush=True)


if __name__ == "__main__":
    main()
