#!/usr/bin/env python3
"""The island on a real desktop program, nested on a private Xvfb.

usage: island_on_desktop.py APP DESKTOP [PICTURES_DIR] --full-screen-window PROGRAM
  DESKTOP: gnome-x11, gnome-wayland, kwin, sway
  PROGRAM: a program that shows a white window in full screen (tests/helpers/FullScreenWindow.cpp)

Starts the desktop with its start script beside this one (DESKTOP.sh: the session in a private
namespace, its folder in /tmp/desktops), runs the app in it and drives the compositor's real
pointer and keyboard (xdotool on the host Xvfb). sway runs on its headless backend instead: a
mouse and a keyboard added to its seat (virtual_input.py) drive it, and pictures come from the
compositor (grim). Where the island is comes from pictures of the composited output: what
differs from the desktop photographed before the app started. The pictures stay in
PICTURES_DIR, or in the session's folder, which is removed once the checks pass.

Every check ends within DEADLINE seconds, the desktop stopped, whatever it waits for. Exits 77
(skipped) where the machine cannot run the desktop: not root, a desktop program not installed,
or no private namespaces.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Seconds for a whole check, the desktop's start and stop included: less than the test's
# TIMEOUT in tests/CMakeLists.txt, so that a slow desktop fails with what it showed, and stops.
DEADLINE = 240
WIDTH, HEIGHT = 1512, 982
PROGRAMS = {"gnome-x11": ["gnome-shell"], "gnome-wayland": ["gnome-shell", "Xwayland"],
            "kwin": ["kwin_wayland", "Xwayland"], "sway": ["sway", "grim", "Xwayland"]}
HERE = os.path.dirname(os.path.abspath(__file__))
# The rules README gives sway users: floating and sticky, at the top centre of the output, and not
# given the focus when it appears.
SWAY_RULE = ('for_window [class="^lumeva$"] floating enable, sticky enable, border none, move position {x} 0\n'
             'no_focus [class="^lumeva$"]')
# Ways of closing a card that do not work yet, per desktop: reported, not failed.
KNOWN_GAPS = set()
# A resting island is 214 x 34; peeks and cards are larger.
RESTING = (214, 34)
# The desktop id of the mirrored app the GNOME checks send a message as, and GNOME's name of it.
WHATSAPP = "net.whatsapp.WhatsApp"
GNOME_WHATSAPP = "net-whatsapp-whatsapp"
# Where GNOME Shell shows its banners on this screen: the top centre, below the bar; and their
# grey (63, 63, 63).
GNOME_BANNERS = (506, 32, 500, 80)


def banner_grey(r, g, b):
    return max(r, g, b) - min(r, g, b) < 6 and 55 <= r <= 72
# Seconds after a greeting during which the app greets no more.
GREETING_SPACING = 20


class OutOfTime(Exception):
    pass


def fail(message):
    raise AssertionError(message)


class Desktop:
    def __init__(self, kind, app, state, pictures, full_screen_window):
        self.kind, self.app, self.state, self.pictures = kind, app, state, pictures
        self.full_screen_window = full_screen_window
        self.app_pid = None
        self.baseline = None
        self.devices = None  # sway's mouse and keyboard: virtual_input.py, taking one action a line
        self.bar = 0  # the usable area's top: a bar's height

    # ---- the session ---------------------------------------------------------------------

    def start(self):
        # What the session reaches of /tmp besides its own folder: the programs it runs (a build
        # may lie under /tmp) and the pictures.
        keep = {os.path.dirname(self.app), os.path.dirname(self.full_screen_window), self.pictures}
        env = dict(os.environ, SESSION_KEEP=" ".join(sorted(keep)))
        if self.kind == "kwin":
            os.makedirs(f"{self.state}/home/.config", exist_ok=True)
            with open(f"{self.state}/home/.config/kwinrc", "w") as rc:
                rc.write("[Desktops]\nNumber=2\nRows=1\n")
        if self.kind.startswith("gnome"):
            # A WhatsApp client GNOME knows by its desktop entry, which names its notifications.
            os.makedirs(f"{self.state}/home/.local/share/applications", exist_ok=True)
            with open(f"{self.state}/home/.local/share/applications/{WHATSAPP}.desktop", "w") as entry:
                entry.write("[Desktop Entry]\nType=Application\nName=WhatsApp\nExec=true\n")
        if self.kind == "sway":
            # The white window below without a title bar, whose colour follows the focus.
            env["SWAY_RULES"] = SWAY_RULE.format(x=(WIDTH - 780) // 2) + "\ndefault_border none"
        # The session's processes outlive the script: its output goes to a file, not a pipe.
        with open(f"{self.state}/start.log", "w") as log:
            started = subprocess.run([f"{HERE}/{self.kind}.sh", self.state, f"{WIDTH}x{HEIGHT}"], env=env,
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, timeout=120,
                                     check=False)
        if started.returncode != 0:
            with open(f"{self.state}/start.log") as log:
                fail(f"{self.kind} did not start: {log.read().strip()}")
        if self.kind == "sway":
            self.devices = subprocess.Popen(
                [f"{HERE}/in.sh", self.state, "python3", f"{HERE}/virtual_input.py", str(WIDTH), str(HEIGHT)],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            if self.devices.stdout.readline().strip() != "ok":
                fail("sway took no mouse and keyboard")

    def stop(self):
        """Ends every process of the session, the devices' too."""
        subprocess.run([f"{HERE}/stop.sh", self.state], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30, check=False)
        if self.devices:
            self.devices.wait(10)
            self.devices.stdin.close()
            self.devices.stdout.close()

    def run(self, script, check=True, timeout=30):
        """Runs a shell script in the session, with its environment (and the host as HOST)."""
        argv = [f"{HERE}/in.sh", self.state, "bash", "-c", f"HOST=$HOST_DISPLAY; {script}"]
        done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, check=False)
        if check and done.returncode != 0:
            fail(f"{script!r} failed: {done.stderr.strip()}")
        return done.stdout

    def leave_overview(self):
        """Closes the overview GNOME Shell opens with."""
        shell = "gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.freedesktop.DBus.Properties"
        for _ in range(20):
            self.run(f"{shell}.Set org.gnome.Shell OverviewActive '<false>'", check=False)
            time.sleep(0.5)
            if "false" in self.run(f"{shell}.Get org.gnome.Shell OverviewActive", check=False):
                return
        fail(f"{self.kind}: GNOME Shell stays in its overview")

    def white_window(self):
        """A plain white X11 window over the output but for a strip along its bottom, below the
        island. As large as the output, KWin would maximize it: a window in front that fills the
        screen, over which the island rightly stays hidden while "Hide in full screen" is on."""
        self.run(f"nohup xlogo -bg white -fg white -geometry {WIDTH}x{HEIGHT - 80}+0+0 >/dev/null 2>&1 &")
        time.sleep(2)

    def start_app(self, *arguments):
        """Starts the app; a first start is the running instance, a later one hands its
        arguments over to it and ends."""
        quoted = " ".join(f"'{a}'" for a in arguments)
        pid = self.run(f"QT_LOGGING_RULES='com.ardwent.halvern.*=true' nohup '{self.app}' {quoted} "
                       f">>'{self.state}/app.log' 2>&1 & echo $!").strip()
        if not arguments:
            self.app_pid = pid

    def quit_app(self):
        """Ends the running instance as a logout would, and waits until it has."""
        self.run(f"kill {self.app_pid}; for _ in $(seq 100); do kill -0 {self.app_pid} 2>/dev/null || exit 0; "
                 f"sleep 0.1; done; exit 1")
        self.app_pid = None

    def set_settings(self, **values):
        """Writes settings into the app's settings file, which it reads as it starts."""
        with open(f"{self.state}/home/.config/lumeva/lumeva.ini", "a") as ini:
            ini.writelines(f"{key}={str(value).lower()}\n" for key, value in values.items())

    def open_window(self, program, name):
        """Starts a window program in the session; its PID, once it says "shown"."""
        log = f"{self.state}/{name}.log"
        pid = self.run(f"nohup '{program}' >'{log}' 2>&1 & echo $!").strip()
        for _ in range(50):
            with open(log) as said:
                if "shown" in said.read():
                    return pid
            time.sleep(0.2)
        fail(f"{self.kind}: {name} did not show")

    def close_window(self, pid):
        self.run(f"kill {pid}", check=False)

    # ---- pictures ------------------------------------------------------------------------

    def shot(self, name=None):
        """The output's picture: its width and its RGB bytes, row after row."""
        if self.kind == "sway":
            if name:
                self.run(f"grim {self.pictures}/{self.kind}-{name}.png", check=False)
            raw = f"{self.state}/shot.ppm"
            self.run(f"grim -t ppm {raw}")
            with open(raw, "rb") as f:
                _, size, _, data = f.read().split(b"\n", 3)  # grim's header: P6, W H, 255
            return int(size.split()[0]), data
        raw = f"{self.state}/shot.rgb"
        self.run(f"import -display $HOST -window root -depth 8 rgb:{raw}")
        with open(raw, "rb") as f:
            data = f.read()
        width = len(data) // 3 // (HEIGHT + (2 if self.kind != "gnome-x11" else 0))
        if name:
            self.run(f"import -display $HOST -window root {self.pictures}/{self.kind}-{name}.png", check=False)
        return width, data

    def changed(self, area=None):
        """The bounding box (x, y, w, h) of what differs from the baseline, in `area`."""
        width, data = self.shot()
        bw, base = self.baseline
        x0, y0, x1, y1 = area or (0, 0, WIDTH, HEIGHT)
        box = None
        for y in range(y0, y1, 1):
            row, brow = y * width * 3, y * bw * 3
            for x in range(x0, x1, 2):
                i, j = row + 3 * x, brow + 3 * x
                if abs(data[i] - base[j]) + abs(data[i + 1] - base[j + 1]) + abs(data[i + 2] - base[j + 2]) > 60:
                    box = (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)) if box else (x, y, x, y)
        return None if box is None else (box[0], box[1], box[2] - box[0] + 2, box[3] - box[1] + 1)

    def dark_share(self, box):
        """The share of near-black pixels in `box` (x, y, w, h): the island's, over a white window."""
        return self.share(box, lambda r, g, b: r + g + b < 150)

    def share(self, box, kind):
        """The share of the pixels in `box` (x, y, w, h) whose colour is of `kind(r, g, b)`."""
        width, data = self.shot()
        x0, y0, w, h = box
        hits = total = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w, 2):
                i = (y * width + x) * 3
                total += 1
                hits += kind(data[i], data[i + 1], data[i + 2])
        return hits / total

    def island(self):
        """What the app shows at the top centre, below a bar (whose clock moves on)."""
        return self.changed((WIDTH // 2 - 420, self.bar, WIDTH // 2 + 420, HEIGHT // 2))

    def settle(self):
        """Photographs the desktop once nothing moves below the bar (GNOME's first banner)."""
        for _ in range(20):
            # GNOME keeps its banners up until the user moves.
            self.pointer(300, 600)
            self.pointer(320, 620)
            self.baseline = self.shot()
            # A banner GNOME shows leaves 4 s after the pointer moved: settled once nothing
            # changed for longer than that.
            still = True
            for _ in range(2):
                time.sleep(2.5)
                still = still and self.island() is None
            if still:
                return
        fail(f"{self.kind}: the desktop does not settle")

    def wait_for(self, what, condition, seconds=15, steady=False):
        """The island once it meets `condition`; `steady`, once it also stood still between two
        looks, so that a frame of an animation passing through that size doesn't count."""
        deadline = time.monotonic() + seconds
        seen = last = None
        while time.monotonic() < deadline:
            last, seen = seen, self.island()
            if seen and condition(seen) and (not steady or seen == last):
                return seen
            time.sleep(0.3)
        self.shot("failed-" + what.replace(" ", "-"))
        fail(f"{self.kind}: {what}: the island is at {seen}")

    # ---- input ---------------------------------------------------------------------------

    def pointer(self, x, y, *then):
        """Moves the pointer to (x, y), then clicks as xdotool's "click N" words say."""
        if not self.devices:
            self.run(f"DISPLAY=$HOST xdotool mousemove {x} {y} " + " ".join(then))
            return
        self.device(f"move {x} {y}")
        if then:
            # A hand comes to rest before it clicks. A press sent the moment the pointer arrived
            # was now and then lost after the greeting peek: sway handed it to the island's
            # surface, and XWayland to none of the app's windows.
            time.sleep(0.15)
        for button in (int(word) for word in " ".join(then).split() if word != "click"):
            # Buttons 4 and 5 are a notch of the wheel, away from the user and towards.
            if button in (4, 5):
                self.device(f"wheel {1 if button == 5 else -1}")
            else:
                self.device(f"press {button}")
                self.device(f"release {button}")

    def key(self, name):
        if self.devices:
            self.device(f"key {name}")
        else:
            self.run(f"DISPLAY=$HOST xdotool key {name}")

    def device(self, action):
        """One action of sway's mouse or keyboard, handled by sway on return."""
        self.devices.stdin.write(action + "\n")
        self.devices.stdin.flush()
        if self.devices.stdout.readline().strip() != "ok":
            fail(f"sway's devices did not take {action!r}")


def resting(box):
    return abs(box[2] - RESTING[0]) <= 12 and abs(box[3] - RESTING[1]) <= 8


def card(box):
    return box[3] >= 120


def gap(d, way, step):
    """Runs a step; one of KNOWN_GAPS that fails is reported instead."""
    if (d.kind, way) not in KNOWN_GAPS:
        step()
        return
    try:
        step()
        print(f"{d.kind}: {way} works now: take it out of KNOWN_GAPS")
    except AssertionError as error:
        print(f"{d.kind}: known gap: {error}")


def check(desktop):
    d = desktop
    d.start()
    bar = 0
    for _ in range(60):  # GNOME Shell reserves its bar once it is up
        workarea = d.run("xprop -root _NET_WORKAREA", check=False)
        bar = int(workarea.split("=")[1].split(",")[1]) if "=" in workarea else 0
        if bar or not d.kind.startswith("gnome"):
            break
        time.sleep(1)
    if d.kind.startswith("gnome"):
        d.leave_overview()
    else:
        d.white_window()  # KWin and sway draw no wallpaper: black, as the island is
    d.bar = bar
    d.settle()
    d.shot("desktop")
    if d.kind.startswith("gnome") and bar == 0:
        fail("GNOME Shell reserves no top bar")
    top = bar if bar else 8

    d.start_app()
    # The greeting peek first (2.5 s after the island's first frame), then the resting island.
    greeting = d.wait_for("greets at launch", lambda b: b[2] > RESTING[0] + 20 or b[3] > RESTING[1] + 10, 30)
    greeted_at = time.monotonic()
    print(f"{d.kind}: greeting at launch at {greeting}")
    rest = d.wait_for("rests", resting, 30, steady=True)
    print(f"{d.kind}: resting island at {rest}, usable area's top {bar}")
    d.shot("resting")
    centre = rest[0] + rest[2] // 2
    if abs(centre - WIDTH // 2) > 4 or abs(rest[1] - top) > 2:
        fail(f"{d.kind}: the resting island is at {rest}, not at the top centre {top} px down")
    middle = (centre, rest[1] + rest[3] // 2)

    # Hover grows the island and takes the pointer.
    d.pointer(*middle)
    hovered = d.wait_for("hover", lambda b: b[2] > rest[2] + 6)
    d.shot("hover")
    d.pointer(100, 600)
    d.wait_for("rests after hover", resting, steady=True)

    # A peek: a later launch with the app's own URL greets, once the greetings' spacing has
    # passed since the one at launch (a greeting within it is left out).
    time.sleep(max(0.0, greeted_at + GREETING_SPACING + 1 - time.monotonic()))
    d.start_app("lumeva:hello")
    peek = d.wait_for("peek", lambda b: b[2] > hovered[2] + 20 or b[3] > rest[3] + 10)
    d.shot("peek")
    if abs(peek[0] + peek[2] // 2 - WIDTH // 2) > 4 or abs(peek[1] - top) > 2:
        fail(f"{d.kind}: the peek is at {peek}")
    d.wait_for("rests after the peek", resting, 20, steady=True)

    # A click opens the card; each way of closing it works without seeing presses elsewhere. The
    # click elsewhere lands on GNOME's bare desktop, which moves no keyboard focus, and on the
    # white window under KWin and sway.
    closers = {
        "escape": lambda: d.key("Escape"),
        "the menu's Collapse": lambda: (d.pointer(middle[0], middle[1] + 40, "click 3"), time.sleep(1),
                                        d.pointer(middle[0] + 40, middle[1] + 52, "click 1")),
        "a wheel notch": lambda: d.pointer(middle[0], middle[1] + 40, "click 4"),
        "a click elsewhere": lambda: d.pointer(200, 700, "click 1"),
    }
    if d.kind == "gnome-x11":
        del closers["escape"]  # an X11 session sees the click elsewhere; the card keeps its focus rule
    for way, close in closers.items():
        d.pointer(*middle, "click 1")
        opened = d.wait_for(f"opens before {way}", card)
        if abs(opened[1] - top) > 2:
            fail(f"{d.kind}: the card is at {opened}")
        if way == "escape":
            d.shot("card")
        close()
        d.pointer(100, 600)  # a pointer left on the island would hover it
        gap(d, way, lambda: d.wait_for(f"closes by {way}", resting, 6, steady=True))
        if way == "a click elsewhere":
            d.shot("card-closed-by-a-click-elsewhere")
        if (d.kind, way) in KNOWN_GAPS:
            d.pointer(*middle, "click 3")  # the menu's Collapse, then
            time.sleep(1)
            d.pointer(middle[0] + 40, middle[1] + 12, "click 1")
            d.pointer(100, 600)
            d.wait_for(f"closes after {way}", resting, steady=True)

    # One wheel notch opens (rolled towards the user) and one closes.
    def one_notch():
        d.pointer(*middle, "click 5")
        # The closing notch comes once the card stands open, as a hand's would after the eye saw it.
        d.wait_for("opens by one notch", card, 6, steady=True)
        d.pointer(middle[0], middle[1] + 40, "click 4")
        d.pointer(100, 600)
        d.wait_for("closes by one notch", resting, 6, steady=True)
    gap(d, "one notch", one_notch)
    d.pointer(100, 600)

    # Under Wayland the app sees no click beside the island: the tray the Control and Alt chord
    # opens takes the keyboard, so that Escape and a click on another window close it.
    if d.kind in ("gnome-wayland", "kwin"):
        tray_by_chord(d)

    if d.kind.startswith("gnome"):
        # The clock's menu still opens on a click on the clock.
        d.pointer(WIDTH // 2, bar // 2, "click 1")
        time.sleep(1.5)
        menu = d.changed((WIDTH // 2 - 300, bar, WIDTH // 2 + 300, HEIGHT // 2))
        d.shot("clock-menu")
        if not menu or menu[3] < 150:
            fail(f"{d.kind}: the clock's menu did not open ({menu})")
        d.key("Escape")
    if d.kind == "kwin":
        d.run("gdbus call --session -d org.kde.KWin -o /KWin -m org.kde.KWin.setCurrentDesktop 2")
        time.sleep(1.5)
        d.white_window()
        second = d.wait_for("shows on the second desktop", resting, steady=True)
        d.shot("second-desktop")
        print(f"kwin: on the second desktop at {second}")

    if d.kind.startswith("gnome"):
        mirrored_message(d)

    full_screen(d, rest)


def tray_by_chord(d):
    """The chord reaches the app from an X11 window in front (GNOME hands XWayland only the keys
    typed into its windows; KWin's shortcut service hears them anywhere). Each way of closing
    the tray gives the window in use its keyboard back."""
    if d.kind.startswith("gnome"):
        # Below the area the island is looked for in.
        d.run("nohup xlogo -bg white -fg white -geometry 500x300+60+560 >/dev/null 2>&1 &")
        time.sleep(2)
    in_use = d.run("xdotool search --sync --class xlogo | head -1").strip()
    for way, close in {"escape": lambda: d.key("Escape"),
                       "a click elsewhere": lambda: d.pointer(200, 700, "click 1")}.items():
        d.pointer(200, 700, "click 1")  # the window in use
        time.sleep(0.5)
        d.key("ctrl+alt")
        d.wait_for(f"the chord opens the tray before {way}", card, 6)
        if way == "escape":
            d.shot("chord-tray")
        close()
        d.pointer(100, 600)
        d.wait_for(f"the chord's tray closes by {way}", resting, 6, steady=True)
        d.shot("chord-tray-closed-by-" + way.replace(" ", "-"))
        active = d.run("xprop -root _NET_ACTIVE_WINDOW").split()[-1]
        if int(active, 16) != int(in_use):
            fail(f"{d.kind}: after the chord's tray closed by {way} the keyboard is with {active}, "
                 f"not the window in use ({int(in_use):#x})")
    print(f"{d.kind}: the chord's tray closes by Escape and by a click elsewhere")


def mirrored_message(d):
    """GNOME shows its own banner where the island peeks. With "Hide GNOME's banners for mirrored
    apps" on, a mirrored app's message shows in the island alone: the peek whole, and nothing of
    a banner beside or below it, at 0.5 s and at 4 s."""
    # GNOME has shown WhatsApp's messages before: it keeps a switch for the app.
    d.run(f"gsettings set org.gnome.desktop.notifications application-children \"['{GNOME_WHATSAPP}']\"")
    d.quit_app()
    d.set_settings(hideDesktopBanners=True)
    d.start_app()
    d.wait_for("greets after the restart", lambda b: not resting(b), 30)
    d.wait_for("rests after the restart", resting, 30, steady=True)
    switch = f"org.gnome.desktop.notifications.application:/org/gnome/desktop/notifications/application/{GNOME_WHATSAPP}/"
    if d.run(f"gsettings get {switch} show-banners").strip() != "false":
        fail(f"{d.kind}: GNOME's banners for WhatsApp were not turned off")
    # GNOME's session starts the Shell's notification service beside the Shell: the name
    # programs send their notifications to.
    d.run("gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus "
          "-m org.freedesktop.DBus.StartServiceByName org.gnome.Shell.Notifications 0")
    d.pointer(100, 600)
    d.run(f"notify-send -a WhatsApp -h string:desktop-entry:{WHATSAPP} 'Design review' 'Are we still on for three?'")
    sent = time.monotonic()
    for at in (0.5, 4):
        time.sleep(max(0.0, sent + at - time.monotonic()))
        peek = d.island()
        d.shot(f"message-{at}s")
        if not peek or resting(peek) or abs(peek[0] + peek[2] // 2 - WIDTH // 2) > 4:
            fail(f"{d.kind}: no peek for the message at {at} s: the island is at {peek}")
        island, banner = d.dark_share(peek), d.share(GNOME_BANNERS, banner_grey)
        if island < 0.6 or banner > 0.02:
            fail(f"{d.kind}: a banner of GNOME's over the peek at {at} s: {island:.0%} of the peek's box "
                 f"black, {banner:.0%} of the banners' area in their grey")
        print(f"{d.kind}: the message's peek at {at} s at {peek}, {island:.0%} black, "
              f"{banner:.0%} of the banners' area in their grey")
    d.wait_for("rests after the message", resting, 20, steady=True)


def full_screen(d, rest):
    """A window in full screen in front, as a video player's: with "Hide in full screen" off (the
    default) the island stays over it; with it on, the island is gone until the window leaves.
    sway draws no window it manages over a full-screen one: there the island is left unmanaged
    while one is in front, and is managed, placed by sway's rule, again once it leaves."""
    window = d.open_window(d.full_screen_window, "full-screen")
    d.pointer(100, 600)
    time.sleep(2)

    def over():
        d.shot("full-screen-off")
        share = d.dark_share(rest)
        print(f"{d.kind}: over a full-screen window, {share:.0%} of the resting island's box is the island's")
        if share < 0.6:
            fail(f"{d.kind}: a full-screen window covers the island while \"Hide in full screen\" is off")
    gap(d, "over a full-screen window", over)

    d.quit_app()
    d.set_settings(hideInFullscreen=True)
    d.start_app()
    # Long enough for the greeting peek the app shows as it starts.
    for look in range(16):
        time.sleep(0.5)
        share = d.dark_share((WIDTH // 2 - 200, rest[1], 400, 120))
        if share > 0.02:
            d.shot("full-screen-on")
            fail(f"{d.kind}: the island shows over a full-screen window with \"Hide in full screen\" on "
                 f"({share:.0%} dark, {look / 2 + 0.5} s after the start)")
    d.shot("full-screen-on")
    d.close_window(window)

    def back():
        seen = d.wait_for("comes back once the full-screen window has gone", resting, 20, steady=True)
        print(f"{d.kind}: hidden over the full-screen window with the setting on, back at {seen} once it left")
    gap(d, "back after a full-screen window", back)


def unable(kind):
    """Why this machine cannot run the desktop, if it cannot."""
    if os.geteuid() != 0:
        return "the nested desktops need root (private namespaces, sway run as nobody)"
    missing = [program for program in PROGRAMS[kind] if not shutil.which(program)]
    if missing:
        return f"{', '.join(missing)} not installed (tools/setup.sh installs the desktops)"
    refused = subprocess.run(["unshare", "--mount", "--net", "true"], capture_output=True, text=True, check=False)
    if refused.returncode != 0:
        return f"this machine gives no private namespaces: {refused.stderr.strip()}"
    return None


def out_of_time(*_):
    raise OutOfTime(f"not done within {DEADLINE} s")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("app")
    parser.add_argument("desktop", choices=PROGRAMS)
    parser.add_argument("pictures", nargs="?")
    parser.add_argument("--full-screen-window", required=True)
    arguments = parser.parse_args()
    app, kind = os.path.abspath(arguments.app), arguments.desktop
    reason = unable(kind)
    if reason:
        print(f"skipped: {reason}")
        return SKIP
    os.makedirs("/tmp/desktops", exist_ok=True)
    state = tempfile.mkdtemp(prefix=f"island-{kind}-", dir="/tmp/desktops")
    pictures = os.path.abspath(arguments.pictures) if arguments.pictures else state
    os.makedirs(pictures, exist_ok=True)
    desktop = Desktop(kind, app, state, pictures, os.path.abspath(arguments.full_screen_window))
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    signal.alarm(DEADLINE)
    passed = False
    try:
        check(desktop)
        passed = True
        print(f"{kind}: passed" + (f"; pictures in {pictures}" if pictures != state else ""))
        return 0
    except (AssertionError, OutOfTime) as error:
        print(f"FAILED: {error}; the session's folder: {state}")
        return 1
    finally:
        signal.alarm(0)
        desktop.stop()
        if passed:
            shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
