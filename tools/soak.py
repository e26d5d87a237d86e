#!/usr/bin/python3
"""A seeded soak run of the live app.

    tools/soak.py --build DIR [--seed N] [--runs R] [--minutes M] [--keep] [--verbose]

Each run starts the real program on an X server of its own (Xvfb with openbox; with the xcompmgr
compositor for even seeds), a session bus of its own, a second private bus in the system bus's
place, and a throw-away home. Beside it stand the desktop's services and other programs: media
players with artwork (tools/soak-players.py), a notification server (python3-dbusmock) and
notify-send posting for the mirrored apps, BlueZ (python3-dbusmock's bluez5 template), a calendar
folder, a Claude Code session log and its permission hook, a browser's partial download, and a
program that files are dragged from. The pointer and the keyboard are XTest's: hovers, clicks,
wheel notches, the Control+Alt chord and the drags.

A run's seed decides everything it does: the compositor, the one source already under way when
the app starts (with a few others at random), the sequence of events and their spacing, and how
the run ends: quietly (every source winds down) or with SIGTERM at a random moment. Whenever the
island starts to move (a morph) or comes to stand away from rest (a peek, a card, an accessory),
the next event lands then. After each run: the app did not crash and left no sanitizer report;
it quit with status 0 within 2 s of SIGTERM (--quit-seconds); the settings file, the tray's index
and Claude Code's settings are whole and hold what they should; after a quiet end, the island
came back to rest and paints nothing there.

A failing run prints its seed (`tools/soak.sh --seed N --runs 1` repeats it), its events, the
stacks of a crash or a hang and the end of the app's log, and keeps its folder. Needs
python3-dbus, python3-gi, python3-dbusmock, Xvfb, openbox, xcompmgr, xdotool, notify-send, gdb
and the tests' file_drag_source helper.
"""

import argparse
import ctypes
import json
import os
import random
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import weakref
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's, with python3-dbus, python3-gi and python3-dbusmock
WIDTH, HEIGHT = 1512, 982
CENTRE = WIDTH // 2
SKIP = 77  # what CTest takes for a test that could not run here
SEEN_IN_FLIGHT = 3.0  # seconds after which the app has seen a download in flight
# The resting island's outline: the compact island with nothing beside it.
RESTING = (214, 34)
SOURCES = ("player", "notification", "calendar", "agent", "permission", "download", "bluetooth")
# Apps whose messages the island mirrors, and one whose it does not.
MESSAGING_APPS = ("WhatsApp", "Messages", "Telegram")
DEVICES = (("AA:BB:CC:00:00:01", "Soak Buds"), ("AA:BB:CC:00:00:02", "Soak Headphones"),
           ("AA:BB:CC:00:00:03", "Soak Mouse"))
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                     "SUMMARY: UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL")


class Failure(Exception):
    pass


def png(path, size, colour):
    """A plain PNG picture of `size` x `size` pixels, one colour with a lighter band."""
    rows = []
    for y in range(size):
        shade = colour if y < size // 2 else tuple(min(255, c + 60) for c in colour)
        rows.append(b"\0" + bytes(shade) * size)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def allow_core():
    """In a child before it runs: a crash may write its core, as large as the limit allows."""
    hard = resource.getrlimit(resource.RLIMIT_CORE)[1]
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def read_line(stream, seconds):
    """The next line a child writes to its pipe, or None when none came within `seconds`."""
    fd = stream.fileno()
    pending = _unread.setdefault(stream, bytearray())
    deadline = time.monotonic() + seconds
    while b"\n" not in pending:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 4096)
        if not chunk:
            return None
        pending += chunk
    line, _, rest = bytes(pending).partition(b"\n")
    pending[:] = rest
    return line.decode(errors="replace").strip()


_unread = weakref.WeakKeyDictionary()  # what was read of each pipe beyond its last line


class Children:
    """The processes a run started, ended in the reverse order, each by its own id."""

    def __init__(self):
        self.started = []

    def start(self, argv, group=False, **options):
        process = subprocess.Popen(argv, start_new_session=group, **options)
        self.started.append((process, group))
        return process

    def end_all(self):
        for process, group in reversed(self.started):
            end(process, group)
        self.started.clear()


def end(process, group=False, seconds=3):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM) if group else process.terminate()
        process.wait(seconds)
    except (subprocess.TimeoutExpired, ProcessLookupError):
        try:
            os.killpg(process.pid, signal.SIGKILL) if group else process.kill()
        except ProcessLookupError:
            pass
        process.wait()


class Screen:
    """The X server as the user meets it: where the island stands, and the pointer and keyboard
    (XTest, as a real device moves: the app follows a drag by the raw motion it makes).

    The app fits its panel window to the island and the margin around it in which the pointer
    counts as over it: the window's frame, less that margin, is where the island stands (while
    it moves, what it moves through)."""

    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    MARGIN = (10, 8)  # the hover margin beside and below the island; above it, the gap to the top

    def __init__(self, display):
        self.display_name = display
        self.xlib = xlib = ctypes.CDLL("libX11.so.6")
        self.xtest = xtest = ctypes.CDLL("libXtst.so.6")
        c_int, c_uint, c_ulong, c_void_p = ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_void_p
        i, u, w = ctypes.POINTER(c_int), ctypes.POINTER(c_uint), ctypes.POINTER(c_ulong)
        xlib.XOpenDisplay.restype = c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = c_ulong
        xlib.XDefaultRootWindow.argtypes = [c_void_p]
        xlib.XCloseDisplay.argtypes = [c_void_p]
        xlib.XFlush.argtypes = [c_void_p]
        xlib.XTranslateCoordinates.argtypes = [c_void_p, c_ulong, c_ulong, c_int, c_int, i, i, w]
        xlib.XGetGeometry.argtypes = [c_void_p, c_ulong, w, i, i, u, u, u, u]
        xlib.XInternAtom.restype = c_ulong
        xlib.XInternAtom.argtypes = [c_void_p, ctypes.c_char_p, c_int]
        xlib.XGetSelectionOwner.restype = c_ulong
        xlib.XGetSelectionOwner.argtypes = [c_void_p, c_ulong]
        xlib.XStringToKeysym.restype = c_ulong
        xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        xlib.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
        xtest.XTestFakeMotionEvent.argtypes = [c_void_p, c_int, c_int, c_int, c_ulong]
        xtest.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
        xtest.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
        # A window that went away answers with an error: taken as no island, not as the end.
        self.ignore = self.ERROR_HANDLER(lambda display, event: 0)
        xlib.XSetErrorHandler(self.ignore)
        self.connection = xlib.XOpenDisplay(display.encode())
        if not self.connection:
            raise Failure(f"cannot open the display {display}")
        self.root = xlib.XDefaultRootWindow(self.connection)
        self.window = None
        self.pointer = (WIDTH // 2, HEIGHT // 2)

    def close(self):
        if self.connection:
            self.xlib.XCloseDisplay(self.connection)
            self.connection = None

    def has_owner(self, selection):
        """Whether a client owns `selection` (a compositor owns _NET_WM_CM_S0)."""
        atom = self.xlib.XInternAtom(self.connection, selection.encode(), 0)
        return self.xlib.XGetSelectionOwner(self.connection, atom) != 0

    # ---- the island ------------------------------------------------------------------------

    def find(self):
        """The panel window: the app's window titled as the app."""
        found = subprocess.run(["xdotool", "search", "--all", "--class", "--name", "^[Ll]umeva$"],
                               env=dict(os.environ, DISPLAY=self.display_name), capture_output=True, text=True)
        windows = found.stdout.split()
        self.window = int(windows[0]) if windows else None
        return self.window

    def island(self):
        """(x, y, width, height) of the island on the screen; None without a window."""
        if self.window is None and self.find() is None:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        root, gx, gy = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.xlib.XGetGeometry(self.connection, self.window, ctypes.byref(root), ctypes.byref(gx),
                                      ctypes.byref(gy), ctypes.byref(width), ctypes.byref(height),
                                      ctypes.byref(border), ctypes.byref(depth)) or \
                not self.xlib.XTranslateCoordinates(self.connection, self.window, self.root, 0, 0, ctypes.byref(x),
                                                    ctypes.byref(y), ctypes.byref(child)):
            self.window = None
            return None
        mx, my = self.MARGIN
        return (x.value + mx, y.value + my, width.value - 2 * mx, height.value - 2 * my)

    # ---- the pointer and the keyboard ------------------------------------------------------

    def move(self, x, y, steps=1, pause=0.0):
        """The pointer to (x, y), in `steps` moves from where it is."""
        fx, fy = self.pointer
        for step in range(1, steps + 1):
            px, py = fx + (x - fx) * step // steps, fy + (y - fy) * step // steps
            self.xtest.XTestFakeMotionEvent(self.connection, -1, px, py, 0)
            self.xlib.XFlush(self.connection)
            if pause:
                time.sleep(pause)
        self.pointer = (x, y)

    def button(self, button, down):
        self.xtest.XTestFakeButtonEvent(self.connection, button, 1 if down else 0, 0)
        self.xlib.XFlush(self.connection)

    def click(self, button=1):
        self.button(button, True)
        self.button(button, False)

    def chord(self, *keys):
        """The keys pressed one after the other, then let go in the reverse order."""
        codes = [self.xlib.XKeysymToKeycode(self.connection, self.xlib.XStringToKeysym(key.encode())) for key in keys]
        for code in codes:
            self.xtest.XTestFakeKeyEvent(self.connection, code, 1, 0)
        for code in reversed(codes):
            self.xtest.XTestFakeKeyEvent(self.connection, code, 0, 0)
        self.xlib.XFlush(self.connection)


class Motion:
    """Whether the island moves: its outline changed, or it painted frame after frame (the app
    reports each paint of the island's window in its log under LUMEVA_COUNT_PAINTS)."""

    def __init__(self, screen, log):
        self.screen, self.log = screen, open(log, "rb")
        self.outline = None
        self.changed_at = self.painted_at = -1.0
        self.paints = []  # when paints were seen, the last few
        self.moving = False

    def look(self, now):
        """The outline, whether the island moves, and whether it began to just now."""
        outline = self.screen.island()
        if outline != self.outline and self.outline is not None and outline is not None:
            self.changed_at = now
        self.outline = outline
        painted = self.log.read().count(b": island paint ")
        self.paints = [t for t in self.paints if now - t < 0.1] + [now] * min(painted, 3)
        moving = now - self.changed_at < 0.15 or len(self.paints) >= 2
        began = moving and not self.moving
        self.moving = moving
        return outline, moving, began

    def painted(self):
        """How many paints the log reports since the last look."""
        return self.log.read().count(b": island paint ")

    def close(self):
        self.log.close()


def at_rest(outline):
    return outline is not None and abs(outline[2] - RESTING[0]) <= 2 and abs(outline[3] - RESTING[1]) <= 2


def is_card(outline):
    return outline is not None and outline[3] >= 100


class Session:
    """The desktop of one run: its X server, window manager, compositor and buses, and a home."""

    def __init__(self, children, folder, compositor):
        self.children, self.folder = children, folder
        self.screen = None
        self.home = os.path.join(folder, "home")
        for sub in ("config/lumeva", "data", "cache", "state", "runtime", "Downloads", "bin", ".config"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.chmod(os.path.join(self.home, "runtime"), 0o700)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/config",
                        XDG_DATA_HOME=f"{self.home}/data", XDG_CACHE_HOME=f"{self.home}/cache",
                        XDG_STATE_HOME=f"{self.home}/state", XDG_RUNTIME_DIR=f"{self.home}/runtime",
                        PATH=f"{self.home}/bin:" + os.environ.get("PATH", "/usr/bin:/bin"))
        for variable in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                         "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"):
            self.env.pop(variable, None)
        # Links the island opens (a meeting's Join, a message's reply) go nowhere: written down.
        for opener in ("xdg-open", "x-www-browser", "gio", "kde-open", "gnome-open"):
            path = f"{self.home}/bin/{opener}"
            with open(path, "w") as script:
                script.write(f'#!/bin/sh\necho "{opener} $*" >> "{folder}/opened"\n')
            os.chmod(path, 0o755)
        self.start_display(compositor)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.start_bus("session")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.start_bus("system")

    def log(self, name):
        return open(os.path.join(self.folder, name), "ab")

    def close(self):
        if self.screen:
            self.screen.close()

    def start_display(self, compositor):
        read_end, write_end = os.pipe()
        self.children.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                            stderr=self.log("xvfb.log"))
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = read_line(numbers, 20)
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"
        self.children.start(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                            stderr=self.log("openbox.log"))
        if compositor:
            self.children.start(["xcompmgr"], env=self.env, stdout=subprocess.DEVNULL, stderr=self.log("xcompmgr.log"))
        self.wait_for(lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).startswith(
            "_NET_SUPPORTING_WM_CHECK(WINDOW)"), "openbox")
        # A grey desktop, on which pictures show the black island's outline.
        self.run(["xsetroot", "-solid", "#59626e"])
        self.screen = Screen(self.env["DISPLAY"])
        if compositor:
            self.wait_for(lambda: self.screen.has_owner("_NET_WM_CM_S0"), "xcompmgr")

    def start_bus(self, name):
        bus = self.children.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                  env=self.env, stdout=subprocess.PIPE, stderr=self.log(f"{name}-bus.log"), text=True)
        address = read_line(bus.stdout, 10)
        if not address:
            raise Failure(f"the private {name} bus did not start")
        return address

    def run(self, argv, stdin=None, check=False):
        done = subprocess.run(argv, env=self.env, input=stdin, capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    @staticmethod
    def wait_for(condition, what, seconds=15):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise Failure(f"{what} did not come up")

    def has_name(self, bus, name):
        reply = self.run(["dbus-send", f"--{bus}", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"])
        return "boolean true" in reply


class Desk:
    """The sources the app follows, as the desktop and other programs make them."""

    MEETING_LINK = "https://meet.google.com/soa-kxyz-run"

    def __init__(self, session, children, rng):
        self.session, self.children, self.rng = session, children, rng
        self.home = session.home
        self.folder = session.folder
        self.calendars = os.path.join(self.folder, "calendars")
        os.makedirs(self.calendars)
        self.arts = []
        for index, colour in enumerate(((200, 60, 40), (40, 120, 220), (60, 180, 90), (230, 190, 40))):
            path = os.path.join(self.folder, f"art{index}.png")
            png(path, 96 + 32 * index, colour)
            self.arts.append(path)
        self.players = None
        self.playing = {}  # name -> paused
        self.notifications = []  # (app, id)
        self.meeting = None
        self.heavy = False
        self.devices_added = False
        self.connected = set()
        self.agent_log = None
        self.agent_entries = 0
        self.hooks = []  # the permission hooks waiting for an answer
        self.downloads = {}  # partial path -> (final path, when it began)
        self.download_count = 0
        self.finished_downloads = []  # those the app saw in flight, which the tray must take
        self.island_shown_at = None
        self.offered = set()  # every file the tray may come to hold
        self.dropped_on_tray = []

    # ---- the services -------------------------------------------------------------------

    def settings(self):
        """The settings the app starts with, and must still have when it ends."""
        return {"hasCompletedOnboarding": "true", "agentPermissionsEnabled": "true",
                "calendarSourcePaths": self.calendars}

    def write_settings(self):
        with open(os.path.join(self.home, "config/lumeva/lumeva.ini"), "w") as f:
            f.write("[General]\n" + "".join(f"{key}={value}\n" for key, value in self.settings().items()))

    def start_services(self):
        env = self.session.env
        self.children.start([PYTHON, "-m", "dbusmock", "--session", "-t", "notification_daemon"], env=env,
                            stdout=subprocess.DEVNULL, stderr=self.session.log("notifications.log"))
        self.children.start([PYTHON, "-m", "dbusmock", "--system", "-t", "bluez5"], env=env,
                            stdout=subprocess.DEVNULL, stderr=self.session.log("bluez.log"))
        self.players = self.children.start([PYTHON, os.path.join(HERE, "soak-players.py")], env=env,
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=self.session.log("players.log"), text=True)
        if read_line(self.players.stdout, 15) != "ready":
            raise Failure("the media players did not start")
        self.session.wait_for(lambda: self.session.has_name("session", "org.freedesktop.Notifications"),
                              "the notification server")
        self.session.wait_for(lambda: self.session.has_name("system", "org.bluez"), "BlueZ")
        self.bluez("AddAdapter", "hci0", "soak")

    def bluez(self, method, *arguments):
        """A call to python3-dbusmock's BlueZ, as the Bluetooth daemon would change."""
        self.session.run(["gdbus", "call", "--system", "--dest", "org.bluez", "--object-path", "/",
                          "--method", "org.bluez.Mock." + method, *arguments], check=True)

    def player(self, line):
        self.players.stdin.write(line + "\n")
        self.players.stdin.flush()
        answer = read_line(self.players.stdout, 10)
        if answer != "ok":
            raise Failure(f"the players did not take {line!r}: {answer}")

    # ---- what is under way before the app starts ----------------------------------------

    def under_way(self, source):
        rng = self.rng
        if source == "player":
            return self.player_add()
        if source == "calendar":
            return self.calendar_heavy() if rng.random() < 0.3 else self.calendar_meeting(rng.choice((3, 8, -2)))
        if source == "agent":
            return self.agent_prompt()
        if source == "permission":
            return self.permission_file()
        if source == "download":
            return self.download_start()
        if source == "bluetooth":
            return self.bluetooth_connect()
        if source == "notification":
            return "messages come as the app starts"
        raise ValueError(source)

    # ---- media players ---------------------------------------------------------------------

    def player_add(self):
        name = next(n for n in ("alpha", "beta", "gamma") if n not in self.playing)
        art = self.rng.choice(self.arts + ["-"]) if self.playing else self.rng.choice(self.arts)
        self.player(f"add {name} {art}")
        self.playing[name] = False
        return f"player {name} plays, artwork {os.path.basename(art)}"

    def player_event(self):
        rng = self.rng
        if not self.playing or (len(self.playing) < 2 and rng.random() < 0.25):
            return self.player_add()
        name = rng.choice(sorted(self.playing))
        what = rng.choice(("track", "track", "seek", "pause", "quit"))
        if what == "track":
            art = rng.choice(self.arts + ["-"])
            self.player(f"track {name} {art}")
            return f"player {name}: next track, artwork {os.path.basename(art)}"
        if what == "seek":
            seconds = rng.randrange(0, 200)
            self.player(f"seek {name} {seconds}")
            return f"player {name}: seeks to {seconds} s"
        if what == "pause":
            paused = not self.playing[name]
            self.player(f"{'pause' if paused else 'play'} {name}")
            self.playing[name] = paused
            return f"player {name}: {'pauses' if paused else 'plays'}"
        self.player(f"quit {name}")
        del self.playing[name]
        return f"player {name} quits"

    # ---- notifications ---------------------------------------------------------------------

    def notification_event(self):
        rng = self.rng
        app = rng.choice(MESSAGING_APPS)
        sender = rng.choice(("Ann", "Ben", "Chidi", "Dana"))
        text = rng.choice(("Are you there?", "On my way", "Lunch at one?", "x" * 300, "Look: " + "🙂" * 40))
        argv = ["notify-send", "-a", app, "-p"]
        replaced = None
        if self.notifications and rng.random() < 0.35:
            app, replaced = rng.choice(self.notifications)
            argv = ["notify-send", "-a", app, "-p", "-r", replaced]
        identifier = self.session.run(argv + [sender, text]).strip()
        if identifier.isdigit():
            self.notifications.append((app, identifier))
        if replaced:
            return f"notification {replaced} of {app} replaced by {identifier}: {sender}"
        return f"notification {identifier} from {app}: {sender}: {text[:20]}"

    # ---- the calendar ----------------------------------------------------------------------

    @staticmethod
    def stamp(seconds_from_now):
        return time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(time.time() + seconds_from_now))

    def write_calendar(self, name, events):
        text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva soak//EN\r\n" + "".join(events) + "END:VCALENDAR\r\n"
        path = os.path.join(self.calendars, name)
        # As editors write: a new file renamed over the old one.
        with open(path + ".new", "w") as f:
            f.write(text)
        os.replace(path + ".new", path)

    def calendar_meeting(self, minutes):
        start = minutes * 60
        self.meeting = minutes
        self.write_calendar("work.ics", [
            f"BEGIN:VEVENT\r\nUID:soak-meeting\r\nSUMMARY:Soak review\r\nDTSTART:{self.stamp(start)}\r\n"
            f"DTEND:{self.stamp(start + 1800)}\r\nLOCATION:{self.MEETING_LINK}\r\nURL:{self.MEETING_LINK}\r\n"
            "ATTENDEE;CN=Ann:mailto:ann@example.org\r\nEND:VEVENT\r\n"])
        return f"calendar: a meeting {minutes} min from now"

    def calendar_gone(self):
        self.meeting = None
        self.write_calendar("work.ics", [])
        return "calendar: the meeting is gone"

    def calendar_heavy(self):
        """A calendar that keeps the reader busy: many series repeating without end, or one
        repeating every minute with megabytes of notes."""
        self.heavy = True
        if self.rng.random() < 0.5:
            events = [f"BEGIN:VEVENT\r\nUID:bomb{i}\r\nSUMMARY:bomb {i}\r\nDTSTART:{self.stamp(-86400 + i)}\r\n"
                      "DURATION:PT20S\r\nRRULE:FREQ=MINUTELY;INTERVAL=25\r\nEND:VEVENT\r\n" for i in range(1500)]
            self.write_calendar("bomb.ics", events)
            return "calendar: 1,500 series repeating every 25 minutes"
        notes = "Agenda " + "and more notes " * 350_000
        folded = "\r\n ".join(notes[i:i + 73] for i in range(0, len(notes), 73))
        self.write_calendar("bomb.ics", [
            f"BEGIN:VEVENT\r\nUID:minutely\r\nSUMMARY:Every minute\r\nDTSTART:{self.stamp(-86400)}\r\n"
            f"DURATION:PT30S\r\nRRULE:FREQ=MINUTELY\r\nDESCRIPTION:{folded}\r\nEND:VEVENT\r\n"])
        return "calendar: a series repeating every minute with 5 MB of notes"

    def calendar_event(self):
        rng = self.rng
        choice = rng.random()
        if choice < 0.1 and not self.heavy:
            return self.calendar_heavy()
        if choice < 0.2 and self.heavy:
            os.remove(os.path.join(self.calendars, "bomb.ics"))
            self.heavy = False
            return "calendar: the repeating events are gone"
        if self.meeting is not None and choice < 0.6:
            return self.calendar_gone()
        return self.calendar_meeting(rng.choice((1, 5, 12, 14, 0, -5)))

    # ---- the coding agent ------------------------------------------------------------------

    def agent_append(self, entry_type, message):
        if self.agent_log is None:
            session = str(uuid.UUID(int=self.rng.getrandbits(128)))
            folder = os.path.join(self.home, ".claude/projects/-tmp-soak-project")
            os.makedirs(folder, exist_ok=True)
            self.agent_log = (os.path.join(folder, session + ".jsonl"), session)
        path, session = self.agent_log
        self.agent_entries += 1
        entry = {"parentUuid": None, "isSidechain": False, "userType": "external", "cwd": "/tmp/soak/project",
                 "sessionId": session, "version": "2.0.37", "gitBranch": "main", "type": entry_type,
                 "uuid": f"e-{self.agent_entries}",
                 "timestamp": time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime()), "message": message}
        with open(path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def agent_prompt(self):
        self.agent_append("user", {"role": "user", "content": "Make the soak run pass"})
        return "agent: a prompt"

    def agent_event(self):
        rng = self.rng
        choice = rng.random()
        if self.agent_log is None or choice < 0.3:
            return self.agent_prompt()
        usage = {"input_tokens": 3, "cache_creation_input_tokens": 1200,
                 "cache_read_input_tokens": rng.randrange(1000, 150000), "output_tokens": 240}
        if choice < 0.65:
            self.agent_append("assistant", {
                "model": "claude-sonnet-4-5-20250929", "id": f"msg_{self.agent_entries}", "type": "message",
                "role": "assistant", "content": [{"type": "tool_use", "id": f"tool-{self.agent_entries}",
                                                   "name": "Bash", "input": {"command": "make check"}}],
                "stop_reason": "tool_use", "usage": usage})
            return "agent: runs a tool"
        self.agent_append("assistant", {
            "model": "claude-sonnet-4-5-20250929", "id": f"msg_{self.agent_entries}", "type": "message",
            "role": "assistant", "content": [{"type": "text", "text": "Done."}], "stop_reason": "end_turn",
            "usage": usage})
        return "agent: answers"

    def agent_gone(self):
        if self.agent_log:
            os.remove(self.agent_log[0])
            self.agent_log = None

    # ---- the agent's permission requests ---------------------------------------------------

    def request_folder(self):
        return os.path.join(self.home, "data/Lumeva/permissions")

    def request(self):
        return {"session_id": "soak-session", "transcript_path": "", "cwd": "/tmp/soak/project",
                "hook_event_name": "PermissionRequest", "tool_name": self.rng.choice(("Bash", "Edit", "WebFetch")),
                "tool_input": {"command": "rm -rf build", "file_path": "/tmp/soak/project/main.cpp",
                               "url": "https://example.org/"}}

    def permission_file(self):
        """A request the hook left before the app started."""
        folder = self.request_folder()
        os.makedirs(folder, mode=0o700, exist_ok=True)
        path = os.path.join(folder, f"{int(time.time())}-1-1.request.json")
        with open(path + ".tmp", "w") as f:
            json.dump(self.request(), f)
        os.replace(path + ".tmp", path)
        return "permission: a request waits in the folder"

    def permission_event(self):
        # The hook as Claude Code runs it: the request on its standard input.
        script = os.path.join(self.home, ".config/lumeva/claude-permission-hook.sh")
        if not os.path.exists(script):
            return self.permission_file() + " (no hook installed)"
        hook = self.children.start(["bash", script], group=True, env=self.session.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        hook.stdin.write(json.dumps(self.request()))
        hook.stdin.close()
        self.hooks.append(hook)
        return f"permission: the hook asks (pid {hook.pid})"

    def permissions_gone(self):
        # The agent gives up waiting: its hooks end and take their requests with them.
        for hook in self.hooks:
            end(hook, group=True)
        self.hooks.clear()
        folder = self.request_folder()
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if name.endswith(".request.json"):
                    os.remove(os.path.join(folder, name))

    # ---- downloads -------------------------------------------------------------------------

    def download_start(self):
        self.download_count += 1
        final = os.path.join(self.home, "Downloads", f"soak-{self.download_count}.iso")
        partial = final + self.rng.choice((".part", ".crdownload"))
        with open(partial, "wb") as f:
            f.write(os.urandom(4096))
        self.downloads[partial] = (final, time.monotonic())
        return f"download: {os.path.basename(partial)} begins"

    def download_tick(self):
        for partial in self.downloads:
            with open(partial, "ab") as f:
                f.write(b"\0" * 65536)

    def download_finish(self, partial, abandon=False):
        final, began = self.downloads.pop(partial)
        if abandon:
            os.remove(partial)
            return f"download: {os.path.basename(partial)} abandoned"
        os.replace(partial, final)
        self.offered.add(final)
        # The app's monitor looks at the folder once its services run, after the island's first
        # frame: a download it saw in flight for a few seconds goes into the tray when it ends.
        if self.island_shown_at and time.monotonic() - max(began, self.island_shown_at) > SEEN_IN_FLIGHT:
            self.finished_downloads.append(final)
        return f"download: {os.path.basename(final)} finished"

    def download_event(self):
        rng = self.rng
        if not self.downloads or (len(self.downloads) < 2 and rng.random() < 0.3):
            return self.download_start()
        partial = rng.choice(sorted(self.downloads))
        return self.download_finish(partial, abandon=rng.random() < 0.2)

    # ---- Bluetooth -------------------------------------------------------------------------

    def bluetooth_connect(self):
        if not self.devices_added:
            for address, alias in DEVICES:
                self.bluez("AddDevice", "hci0", address, alias)
            self.devices_added = True
        address, alias = self.rng.choice([d for d in DEVICES if d[0] not in self.connected])
        self.bluez("ConnectDevice", "hci0", address)
        self.connected.add(address)
        return f"bluetooth: {alias} connects"

    def bluetooth_disconnect(self, address):
        self.bluez("DisconnectDevice", "hci0", address)
        self.connected.discard(address)
        return f"bluetooth: {dict(DEVICES)[address]} leaves"

    def bluetooth_event(self):
        rng = self.rng
        if self.connected and (len(self.connected) == len(DEVICES) or rng.random() < 0.5):
            return self.bluetooth_disconnect(rng.choice(sorted(self.connected)))
        return self.bluetooth_connect()

    # ---- winding down ----------------------------------------------------------------------

    def wind_down(self):
        """Every source ends: what a quiet end leaves the island with is nothing to show."""
        for name in sorted(self.playing):
            self.player(f"quit {name}")
        self.playing.clear()
        for partial in sorted(self.downloads):
            self.download_finish(partial)
        if self.meeting is not None:
            self.calendar_gone()
        if self.heavy:
            os.remove(os.path.join(self.calendars, "bomb.ics"))
            self.heavy = False
        for address in sorted(self.connected):
            self.bluetooth_disconnect(address)
        self.agent_gone()
        self.permissions_gone()


class Hand:
    """The user's pointer and keyboard, and the files they drag from another program."""

    def __init__(self, session, children, rng, build):
        self.session, self.children, self.rng, self.screen = session, children, rng, session.screen
        self.drag_source = os.path.join(build, "tests", "file_drag_source")
        self.desk = os.path.join(session.folder, "desk")
        os.makedirs(self.desk)

    def island_point(self):
        """A point inside the island as it stands, else where it rests."""
        o = self.screen.island() or (CENTRE - RESTING[0] // 2, 8, *RESTING)
        return (o[0] + self.rng.randrange(4, max(5, o[2] - 4)), o[1] + self.rng.randrange(4, max(5, o[3] - 4)))

    def elsewhere(self):
        return self.rng.randrange(50, WIDTH - 50), self.rng.randrange(400, HEIGHT - 50)

    def hover(self):
        x, y = self.island_point()
        self.screen.move(x, y, steps=4, pause=0.01)
        return f"hover at {x},{y}"

    def away(self):
        x, y = self.elsewhere()
        self.screen.move(x, y, steps=4, pause=0.01)
        return f"pointer away to {x},{y}"

    def click(self):
        if self.rng.random() < 0.3:
            x, y = self.elsewhere()
            where = "elsewhere"
        else:
            x, y = self.island_point()
            where = "on the island"
        self.screen.move(x, y, steps=3, pause=0.01)
        self.screen.click(1)
        return f"click {where} at {x},{y}"

    def wheel(self):
        x, y = self.island_point()
        button = self.rng.choice((4, 5))
        self.screen.move(x, y, steps=3, pause=0.01)
        self.screen.click(button)
        return f"wheel notch {'away' if button == 4 else 'towards'} at {x},{y}"

    def chord(self):
        self.screen.chord("Control_L", "Alt_L")
        return "Control+Alt"

    def drop(self, desk):
        """A file dragged from another program's window up to the island and let go: on the drop
        card's Tray zone, elsewhere on the card, or back down before it reached the island."""
        rng = self.rng
        where = rng.choice(("tray", "tray", "card", "away"))
        name = rng.choice(("notes.txt", "report.pdf", "photo.png", "song.mp3"))
        path = os.path.join(self.desk, f"{len(desk.offered)}-{name}")
        with open(path, "wb") as f:
            f.write(os.urandom(rng.randrange(10, 50000)))
        desk.offered.add(path)
        frame = (rng.randrange(100, 1000), rng.randrange(450, 700), 320, 220)
        source = self.children.start([self.drag_source, "--frame", ",".join(map(str, frame)), path],
                                     env=dict(self.session.env, QT_QPA_PLATFORM="xcb"), stdout=subprocess.PIPE,
                                     stderr=self.session.log("drag-source.log"), text=True)
        description = f"drop of {os.path.basename(path)} ({where})"
        screen = self.screen
        try:
            if read_line(source.stdout, 15) != "shown":
                return description + ": the drag source did not show"
            x, y = frame[0] + frame[2] // 2, frame[1] + frame[3] // 2
            screen.move(x, y, steps=3, pause=0.01)
            screen.button(1, True)
            screen.move(x, y - 20, steps=4, pause=0.01)
            if read_line(source.stdout, 5) != "dragging":
                screen.button(1, False)
                return description + ": no drag began"
            # Up towards the island a few pixels at a time, as a hand carries a drag.
            screen.move(CENTRE + (x - CENTRE) // 4, 150, steps=60, pause=0.008)
            target = self.drop_point(where)
            screen.move(*target, steps=8, pause=0.02)
            time.sleep(0.15)
            over = screen.island()
            screen.button(1, False)
            said = read_line(source.stdout, 8)
            time.sleep(0.5)
            description += f", let go at {target[0]},{target[1]} over {over}, then {screen.island()}"
            if where == "tray" and said == "done copy":
                desk.dropped_on_tray.append(path)
            return f"{description}: {said or 'no answer from the drag source'}"
        finally:
            end(source)

    def drop_point(self, where):
        if where == "away":
            return (self.screen.pointer[0], 700)
        # The card's drop zones come into place with the island around them: a file let go on
        # a card still growing lands beside them and waits for a choice.
        deadline = time.monotonic() + 3
        card = seen = None
        while time.monotonic() < deadline:
            card = self.screen.island()
            if is_card(card) and card == seen:
                break
            seen = card
            time.sleep(0.05)
        if not is_card(card):
            card = (CENTRE - 235, 8, 470, 196)
        x, y, w, h = card
        # Without a device link or a Drive client the card offers the Tray alone: a strip across
        # the card below the dragged file's name. Let go anywhere else on the card, the files
        # wait for a choice.
        if where == "tray":
            return (x + w // 2 + self.rng.randrange(-150, 150), y + 142)
        return (x + self.rng.randrange(20, w - 20), y + self.rng.choice((20, 36, h - 30)))


class Run:
    """One seeded run: the app started among its sources, driven, ended and checked."""

    def __init__(self, seed, options):
        self.seed, self.options = seed, options
        self.rng = random.Random(seed)
        # Seeds take turns with and without a compositor, and each source in turn is under way
        # at the start: seven seeds in a row see every source, fourteen every source both ways.
        self.compositor = seed % 2 == 0
        self.featured = SOURCES[seed % len(SOURCES)]
        self.under_way = [s for s in SOURCES if s == self.featured or self.rng.random() < 0.35]
        self.seconds = self.rng.uniform(*options.run_seconds)
        self.quiet_end = self.rng.random() < 0.6
        # An abrupt end: SIGTERM at a random moment, now and then right as the app starts, and
        # half the time as the island starts to move.
        self.term_at = self.rng.uniform(0.05, 1.5) if self.rng.random() < 0.15 else self.rng.uniform(1, self.seconds)
        self.term_in_morph = self.rng.random() < 0.5
        # Events land on every morph and peek; this second generator says only how soon, so that
        # the sequence of events stays the seed's whatever the app's timing.
        self.timing = random.Random(seed * 7919 + 1)
        self.events = []
        self.started = None
        self.morphs = self.morphs_served = 0
        self.peeks = self.peeks_served = 0
        self.folder = None
        self.failed = False
        self.app = None
        self.app_log = None
        self.quit_seconds = None
        self.lull = False

    def note(self, text):
        at = time.monotonic() - self.started if self.started else 0.0
        self.events.append(f"{at:7.2f}  {text}")
        if self.options.verbose:
            print(f"  {at:7.2f}  {text}", flush=True)

    # ---- the run ------------------------------------------------------------------------

    def execute(self):
        self.folder = tempfile.mkdtemp(prefix=f"soak-{self.seed}-", dir=self.options.folder)
        children = Children()
        session = motion = None
        try:
            session = Session(children, self.folder, self.compositor)
            desk = Desk(session, children, self.rng)
            desk.write_settings()
            desk.start_services()
            hand = Hand(session, children, self.rng, self.options.build)
            self.started = time.monotonic()
            for source in self.under_way:
                self.note("under way: " + desk.under_way(source))
            self.launch(session, children)
            motion = Motion(session.screen, self.app_log)
            self.drive(desk, hand, motion)
            self.check_files(session, desk)
            return None
        except (Failure, OSError, subprocess.SubprocessError) as error:
            # What stops the run itself (a full disk, a stand-in that hangs) fails this seed
            # alone: the runs after it go on.
            failure = str(error) if isinstance(error, Failure) else f"the run itself failed: {error!r}"
            self.failed = True
            try:
                with open(os.path.join(self.folder, "events.txt"), "w") as f:
                    f.write("\n".join(self.events) + f"\n{failure}\n")
            except OSError:
                pass  # the report below still says it all
            return failure
        finally:
            if motion:
                motion.close()
            if session:
                session.close()
            children.end_all()
            if not self.options.keep and not self.failed:
                shutil.rmtree(self.folder, ignore_errors=True)

    def launch(self, session, children):
        # The app reports each paint of the island: frame after frame, the island moves.
        env = dict(session.env, QT_QPA_PLATFORM="xcb", LUMEVA_COUNT_PAINTS="1")
        # Under AddressSanitizer (ignored otherwise): the calendar server's client library leaves
        # its leak on a thread of GLib's, which has no frame pointers, so only the slow unwinder
        # reaches the library's frames that tools/lsan.supp names. A few more frames than it takes
        # keep the app quick enough to be driven.
        env["ASAN_OPTIONS"] = ":".join(filter(None, (env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0",
                                                     "malloc_context_size=16")))
        self.app_log = os.path.join(self.folder, "app.log")
        # A crash leaves its core in the run's folder, for its stacks.
        self.app = children.start([self.options.app], env=env, stdin=subprocess.DEVNULL, cwd=self.folder,
                                  stdout=session.log("app.log"), stderr=subprocess.STDOUT,
                                  preexec_fn=allow_core)
        self.note(f"app started (pid {self.app.pid}), {'with' if self.compositor else 'without'} a compositor")

    def app_status(self):
        code = self.app.poll()
        if code is None:
            return None
        return f"was killed by {signal.Signals(-code).name}" if code < 0 else f"exited with status {code}"

    def drive(self, desk, hand, motion):
        act = {
            "player": desk.player_event, "notification": desk.notification_event, "calendar": desk.calendar_event,
            "agent": desk.agent_event, "permission": desk.permission_event, "download": desk.download_event,
            "bluetooth": desk.bluetooth_event, "drop": lambda: hand.drop(desk), "chord": hand.chord,
            "hover": hand.hover, "away": hand.away, "click": hand.click, "wheel": hand.wheel,
        }
        end_at = self.started + (self.seconds if self.quiet_end else self.term_at)
        kind, wait = self.draw()
        due = time.monotonic() + wait
        settled = None  # where the island last stood still
        standing = False  # it stands away from rest, and an event is owed to it
        served = True  # the morph under way has had its event
        shown = False
        next_tick = time.monotonic()
        while True:
            now = time.monotonic()
            status = self.app_status()
            if status:
                if self.quit_from_menu():
                    # The hand's clicks opened the card's menu and chose its last row: the app
                    # ends as the user asked, and what it leaves is checked as after SIGTERM.
                    self.note("a click chose Quit in the island's menu: the app quit with status 0")
                    return
                raise self.crash(f"the app {status} during the run")
            outline, moving, began = motion.look(now)
            if outline and not shown:
                shown = True
                desk.island_shown_at = now
                self.note(f"the island shows at {outline}")
                if "notification" in self.under_way:
                    self.note(desk.notification_event())
            # An event lands in every morph, as it begins...
            # (A lull leaves the island alone: what it does meanwhile is not counted.)
            if began and not self.lull:
                self.morphs += 1
                served = False
                due = min(due, now)
            # ...and on every peek, card or accessory the island comes to stand still in.
            if outline and not moving and outline != settled:
                settled = outline
                standing = not at_rest(outline) and not self.lull
                if standing:
                    self.peeks += 1
                    due = min(due, now + self.timing.uniform(0.02, 0.3))
            if now >= end_at:
                break
            if now >= next_tick:
                desk.download_tick()
                next_tick = now + 0.25
            if now >= due:
                text = act[kind]()
                if moving:
                    text += f" (in a morph, through {outline[2]}x{outline[3]})" if outline else " (in a morph)"
                    if not served:
                        served = True
                        self.morphs_served += 1
                elif outline and not at_rest(outline):
                    text += f" (on a {outline[2]}x{outline[3]} island)"
                    if standing:
                        standing = False
                        self.peeks_served += 1
                self.note(text)
                kind, wait = self.draw()
                due = time.monotonic() + wait
            time.sleep(0.01)
        if self.quiet_end:
            self.wind_down(desk, hand, motion)
        elif self.term_in_morph:
            # The next time the island starts to move, within a few seconds.
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                outline, moving, began = motion.look(time.monotonic())
                if began:
                    self.note(f"the island moves, through {outline}")
                    break
                time.sleep(0.005)
        self.terminate()

    def draw(self):
        """The next event and the wait before it; now and then a lull, which no morph hurries."""
        kinds = ("player", "notification", "calendar", "agent", "permission", "download", "bluetooth", "drop",
                 "chord", "hover", "away", "click", "wheel")
        weights = (5, 4, 2, 3, 2, 3, 3, 2, 2, 3, 2, 4, 3)
        kind = self.rng.choices(kinds, weights)[0]
        self.lull = self.rng.random() < 0.12
        return kind, (self.rng.uniform(2, 4) if self.lull else self.rng.uniform(0.15, 1.6))

    def wind_down(self, desk, hand, motion):
        self.note("winding down: every source ends, the pointer leaves")
        desk.wind_down()
        hand.screen.move(60, HEIGHT - 60, steps=4, pause=0.01)
        deadline = time.monotonic() + self.options.rest_seconds
        clicked = False
        steady_since, last = time.monotonic(), None
        while time.monotonic() < deadline:
            status = self.app_status()
            if status:
                raise self.crash(f"the app {status} while winding down")
            outline, _, _ = motion.look(time.monotonic())
            if outline != last:
                steady_since, last = time.monotonic(), outline
            if at_rest(outline) and time.monotonic() - steady_since > 1.0:
                self.note(f"at rest at {outline}")
                self.idle(motion)
                return
            # A card stays open until the user closes it: a click elsewhere does.
            if is_card(outline) and time.monotonic() - steady_since > 2 and not clicked:
                hand.screen.click(1)
                clicked = True
                self.note("a click elsewhere, to close the card")
            time.sleep(0.05)
        shot = os.path.join(self.folder, "not-at-rest.png")
        subprocess.run(["import", "-window", "root", shot], env=hand.session.env, capture_output=True)
        raise Failure(f"the island is not back at rest {self.options.rest_seconds:.0f} s after every source "
                      f"ended: it stands at {last} (a picture: {shot})")

    def idle(self, motion, seconds=2.0):
        """The island at rest does no work: it paints nothing while nothing changes."""
        painted = motion.painted()
        time.sleep(seconds)
        painted = motion.painted()
        if painted:
            raise Failure(f"the island at rest painted {painted} times in {seconds:.0f} s")
        self.note(f"idle: no paint in {seconds:.0f} s")

    def terminate(self):
        status = self.app_status()
        if status:
            raise self.crash(f"the app {status} before SIGTERM")
        # In its first moments the app has not yet taken SIGTERM: it ends by it, before it has
        # written anything.
        handled = self.catches_sigterm()
        self.note("SIGTERM" if handled else "SIGTERM, before the app takes it")
        asked = time.monotonic()
        gui_cpu = self.gui_thread_cpu()
        self.app.send_signal(signal.SIGTERM)
        try:
            code = self.app.wait(self.options.quit_seconds)
        except subprocess.TimeoutExpired:
            busy = self.gui_thread_cpu() - gui_cpu
            stacks = self.stacks()
            self.app.kill()
            self.app.wait()
            raise self.crash(f"the app did not quit within {self.options.quit_seconds:g} s of SIGTERM; its GUI thread ran "
                             f"{busy:.1f} s of them, and then stood at:\n{stacks}")
        self.quit_seconds = time.monotonic() - asked
        self.note(f"quit in {self.quit_seconds:.2f} s with status {code}")
        if (code != 0 and (handled or code != -signal.SIGTERM)) or self.sanitizer_report():
            raise self.crash(f"the app {self.app_status()} on SIGTERM")

    def catches_sigterm(self):
        """Whether the app has a handler for SIGTERM (the kernel lists the signals it catches)."""
        with open(f"/proc/{self.app.pid}/status") as f:
            caught = next(line.split()[1] for line in f if line.startswith("SigCgt:"))
        return bool(int(caught, 16) & (1 << (signal.SIGTERM - 1)))

    def gui_thread_cpu(self):
        """Seconds of CPU the app's first thread (its GUI thread) has used."""
        try:
            with open(f"/proc/{self.app.pid}/task/{self.app.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            return 0.0
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime and stime

    def stacks(self, core=None):
        """What gdb reads of the threads: of the running app, its GUI thread twice, a moment
        apart (a thread going round a loop shows where), then every thread; of a core, the thread
        that crashed, then every thread. All of it goes to a file in the run's folder."""
        def gdb(*commands):
            target = [self.options.app, core] if core else ["-p", str(self.app.pid)]
            return subprocess.run(["gdb", "-batch", *commands, *target], capture_output=True, text=True,
                                  timeout=120).stdout

        if core:
            first = [gdb("-ex", "bt 40")]
        else:
            first = [gdb("-ex", "thread 1", "-ex", "bt 30")]
            time.sleep(0.5)
            first.append(gdb("-ex", "thread 1", "-ex", "bt 30"))
        path = os.path.join(self.folder, "stacks.txt")
        with open(path, "w") as f:
            f.write("\n".join(first) + gdb("-ex", "thread apply all bt 120"))
        shown = []
        for text in first:
            shown += [line for line in text.splitlines() if line.startswith("#")][:40] + ["--"]
        return "\n".join("    " + line[:200] for line in shown[:-1]) + f"\n    (every thread: {path})"

    def quit_from_menu(self):
        """Whether the app ended with status 0 because a click chose Quit in one of its menus."""
        if self.app.poll() != 0 or self.sanitizer_report():
            return False
        with open(self.app_log, errors="replace") as f:
            return "asked to quit from a menu" in f.read()

    def sanitizer_report(self):
        with open(self.app_log, errors="replace") as f:
            text = f.read()
        for marker in SANITIZER_REPORTS:
            at = text.find(marker)
            if at >= 0:
                return text[max(0, text.rfind("\n", 0, max(0, at - 200))):][:6000]
        return None

    def crash(self, what):
        report = self.sanitizer_report() if self.app_log else None
        if report:
            return Failure(f"{what}; the sanitizer's report:\n{report}")
        cores = [os.path.join(self.folder, name) for name in ("core", f"core.{self.app.pid}")] if self.app else []
        core = next((path for path in cores if os.path.exists(path)), None)
        if self.app and self.app.returncode is not None and self.app.returncode < 0 and core:
            stacks = self.stacks(core)
            if not self.options.keep:
                os.remove(core)
            return Failure(f"{what}; the thread that crashed:\n{stacks}")
        return Failure(what)

    # ---- the user's files -----------------------------------------------------------------

    def check_files(self, session, desk):
        settings_path = os.path.join(session.home, "config/lumeva/lumeva.ini")
        values = read_ini(settings_path)
        for key, value in desk.settings().items():
            if values.get(key) != value:
                raise Failure(f"the settings file lost {key}={value}: it reads {values.get(key)!r}")
        index = os.path.join(session.home, "data/Halvern/Tray/index.json")
        items = []
        if os.path.exists(index):
            try:
                with open(index, "rb") as f:
                    items = json.loads(f.read())
            except ValueError as error:
                raise Failure(f"the tray's index is not whole: {error}")
            if not isinstance(items, list) or not all(isinstance(item, dict) for item in items):
                raise Failure("the tray's index is not a list of items")
        paths = [item.get("filePath") for item in items if item.get("filePath")]
        blobs = os.path.dirname(index) + "/blobs/"
        strangers = [path for path in paths if path not in desk.offered and not path.startswith(blobs)]
        if strangers:
            raise Failure(f"the tray holds files it was never given: {strangers}")
        if self.quiet_end:
            missing = [path for path in desk.dropped_on_tray + desk.finished_downloads if path not in paths]
            if missing:
                raise Failure(f"the tray's index lacks files it took: {missing}")
        claude = os.path.join(session.home, ".claude/settings.json")
        if os.path.exists(claude):
            try:
                with open(claude) as f:
                    hooks = json.load(f)["hooks"]["PermissionRequest"]
            except (ValueError, KeyError, TypeError) as error:
                raise Failure(f"Claude Code's settings are not whole: {error!r}")
            if not hooks:
                raise Failure("Claude Code's settings lost the permission hook")
        self.note(f"files whole: settings, tray ({len(items)} items), Claude Code's settings")


def read_ini(path):
    """The keys of [General] as written (values unquoted), of a settings file that must parse."""
    values, section = {}, None
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        raise Failure(f"the settings file cannot be read: {error}")
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith((";", "#")):
            continue
        if line.startswith("["):
            if not line.rstrip().endswith("]"):
                raise Failure(f"the settings file's line {number} is cut: {line!r}")
            section = line.strip()[1:-1]
            continue
        if "=" not in line:
            raise Failure(f"the settings file's line {number} is not key=value: {line!r}")
        key, value = line.split("=", 1)
        if section == "General":
            values[key.strip()] = value.strip().strip('"')
    if section is None:
        raise Failure("the settings file is empty")
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder: its app and the tests' helpers")
    parser.add_argument("--seed", type=int, default=None, help="the first run's seed (default: from the clock)")
    parser.add_argument("--runs", type=int, default=None, help="how many runs (seeds SEED, SEED+1, ...)")
    parser.add_argument("--minutes", type=float, default=None, help="runs begin until this many minutes passed")
    parser.add_argument("--run-seconds", default="10-22", help="a run's events last between A and B seconds")
    parser.add_argument("--rest-seconds", type=float, default=25, help="how long the island may take to rest")
    parser.add_argument("--quit-seconds", type=float, default=2,
                        help="how long the app may take to quit (more under the sanitizers, whose leak check "
                             "comes at the end)")
    parser.add_argument("--folder", default=None, help="where the runs' folders go (default: the system's)")
    parser.add_argument("--keep", action="store_true", help="keep every run's folder, not only a failing one's")
    parser.add_argument("--verbose", action="store_true", help="print each event as it happens")
    options = parser.parse_args()
    # Stopped by a signal, the soak ends what its run started, as a run that ends does.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    # The app and the drag source start in their run's folder, which is also their home's: the
    # paths given must hold there.
    options.build = os.path.abspath(options.build)
    options.folder = os.path.abspath(options.folder) if options.folder else None
    options.app = os.path.join(options.build, "Halvern", "lumeva")
    low, high = options.run_seconds.split("-")
    options.run_seconds = (float(low), float(high))
    for program in ("Xvfb", "openbox", "xcompmgr", "xdotool", "notify-send", "dbus-daemon", "gdbus", "gdb",
                    "import", "xprop"):
        if not shutil.which(program):
            print(f"soak: skipped: {program} is missing (tools/setup.sh installs it)")
            return SKIP
    for path in (options.app, os.path.join(options.build, "tests", "file_drag_source")):
        if not os.access(path, os.X_OK):
            print(f"soak: {path} is not built")
            return 2
    missing = subprocess.run([PYTHON, "-c", "import dbus, dbusmock, gi"], capture_output=True).returncode
    if missing:
        print(f"soak: skipped: {PYTHON} lacks python3-dbus, python3-dbusmock or python3-gi")
        return SKIP
    seed = options.seed if options.seed is not None else int(time.time()) % 100000
    if options.runs is None and options.minutes is None:
        options.runs = 1
    deadline = time.monotonic() + options.minutes * 60 if options.minutes else None
    failed, count, began = [], 0, time.monotonic()
    while (options.runs is None or count < options.runs) and (deadline is None or time.monotonic() < deadline):
        run = Run(seed + count, options)
        count += 1
        failure = run.execute()
        summary = (f"seed {run.seed}: {'with' if run.compositor else 'without'} a compositor, under way "
                   f"{', '.join(run.under_way)}; {len(run.events)} steps; events landed in "
                   f"{run.morphs_served} of {run.morphs} morphs and on {run.peeks_served} of {run.peeks} peeks, cards "
                   f"and accessories (lulls aside)")
        if failure:
            failed.append(run.seed)
            print(f"soak: FAILED {summary}\n  {failure}\n  repeat it: tools/soak.sh --seed {run.seed} --runs 1"
                  f"\n  its folder: {run.folder}\n  its events:")
            print("\n".join("    " + line for line in run.events))
            print_tail(os.path.join(run.folder, "app.log"))
        else:
            ending = f"quit in {run.quit_seconds:.2f} s" if run.quit_seconds is not None else ""
            print(f"soak: passed {summary}; {'a quiet end' if run.quiet_end else 'SIGTERM at a random moment'}, "
                  f"{ending}", flush=True)
    minutes = (time.monotonic() - began) / 60
    print(f"soak: {count} runs from seed {seed} in {minutes:.1f} min; "
          + (f"{len(failed)} failed: seeds {', '.join(map(str, failed))}" if failed else "all passed"))
    return 1 if failed else 0


def print_tail(path, lines=40):
    try:
        with open(path, errors="replace") as f:
            tail = [line for line in f.read().splitlines() if ": island paint " not in line][-lines:]
    except OSError:
        return
    print("  the end of the app's log:")
    print("\n".join("    " + line[:300] for line in tail), flush=True)


if __name__ == "__main__":
    sys.exit(main())
