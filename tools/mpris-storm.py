#!/usr/bin/python3
"""A storm of media players on the session bus, with a watchdog on the app's own interface.

Two mixes. The hostile one (the default), for the storm's length, at once: players that appear and
vanish without end, players that own their names but never answer Get or GetAll while announcing
changes many times a second, a player with megabytes of metadata (a huge title, thousands of
artists) announcing it over and over, and a client owning no player name that sends such
announcements in a player's place. The busy one: seven players that all answer, four of them
changing track --rate times a second each, one changing between titles of 4 MB with its art at
/dev/zero, one playing a steady track with a large cover and one paused.

Meanwhile, and for a while after, the watchdog calls the app's OnboardingCommand (which the app
answers on its GUI thread and ignores without an open welcome window) every --interval seconds and
records how long each answer took: the GUI thread's round trip. Prints the figures and exits
non-zero when an answer took longer than --limit.

    tools/mpris-storm.py [--mix hostile|busy] [--seconds 30] [--after 10] [--limit 2.0]

Needs python3-dbus and python3-gi, and the app running on the session bus (tools/mpris-storm.sh
runs both on a private display and bus)."""

import argparse
import os
import signal
import struct
import sys
import time
import zlib

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/mpris/MediaPlayer2"
PREFIX = "org.mpris.MediaPlayer2."
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"


def huge_metadata():
    return dbus.Dictionary(
        {
            "xesam:title": "T" * (4 * 1024 * 1024),
            "xesam:album": "A" * (1024 * 1024),
            "xesam:artist": dbus.Array(["artist %d" % i for i in range(5000)], signature="s"),
            "mpris:length": dbus.Int64(1),
        },
        signature="sv",
    )


def announcement(metadata):
    signal_message = dbus.lowlevel.SignalMessage(PATH, PROPERTIES, "PropertiesChanged")
    signal_message.append(
        PLAYER,
        dbus.Dictionary({"PlaybackStatus": "Playing", "Metadata": metadata}, signature="sv"),
        dbus.Array([], signature="s"),
        signature="sa{sv}as",
    )
    return signal_message


def announce_every(milliseconds, buses, message):
    """Sends `message` on every one of `buses` each `milliseconds`, for as long as the loop runs."""

    def announce():
        for bus in buses:
            bus.send_message(message)
        return True

    GLib.timeout_add(milliseconds, announce)


class Silent(dbus.service.Object):
    """A player that takes every call and never answers."""

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", async_callbacks=("ok", "fail"))
    def Get(self, interface, name, ok, fail):
        pass

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}", async_callbacks=("ok", "fail"))
    def GetAll(self, interface, ok, fail):
        pass


class Huge(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.metadata = huge_metadata()

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return "huge"

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"PlaybackStatus": "Playing", "Metadata": self.metadata}


class Changing(dbus.service.Object):
    """A player that answers Get and GetAll with its current track and changes track `rate` times a
    second, announcing each change with the new track as players do. `metadata(n)` is track n."""

    def __init__(self, bus, metadata, rate):
        super().__init__(bus, PATH)
        self.track = 0
        self.current = metadata(0)
        if rate > 0:
            start = time.monotonic()

            def change():
                due = int((time.monotonic() - start) * rate)
                while self.track < due:
                    self.track += 1
                    self.current = metadata(self.track)
                    bus.send_message(announcement(self.current))
                return True

            GLib.timeout_add(5, change)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface).get(name, "")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != PLAYER:
            return {"Identity": "storm"}
        return {"PlaybackStatus": self.status(), "Metadata": self.current, "Position": dbus.Int64(0)}

    def status(self):
        return "Playing"


class Paused(Changing):
    def status(self):
        return "Paused"


def track(title, art=None):
    metadata = {
        "mpris:trackid": dbus.ObjectPath("/org/storm/track"),
        "mpris:length": dbus.Int64(215_000_000),
        "xesam:title": title,
        "xesam:artist": dbus.Array(["The Storm"], signature="s"),
        "xesam:album": "Weather",
    }
    if art:
        metadata["mpris:artUrl"] = art
    return dbus.Dictionary(metadata, signature="sv")


def cover_png(path, side):
    """A `side` x `side` picture, as a player's cover file."""
    row = b"\0" + b"".join(bytes((x * 255 // side, 96, 160)) for x in range(side))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(row * side)) + chunk(b"IEND", b""))


def busy_player(seconds, name, metadata, rate, kind=Changing):
    made = []

    def setup():
        bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        bus_name = dbus.service.BusName(PREFIX + name, bus)
        made.append(kind(bus, metadata, rate))
        return (bus, bus_name)

    run_loop(seconds, setup)
    if rate > 0:
        print("player %s: %d track changes, %.0f a second" % (name, made[0].track, made[0].track / seconds))


def busy_jobs(options):
    """The busy mix's seven players, each a job of its own."""
    cover = os.path.join(os.environ.get("TMPDIR", "/tmp"), "mpris-storm-cover-%d.png" % os.getpid())
    cover_png(cover, 2000)
    huge_title = "T" * (4 * 1024 * 1024 - 16)
    jobs = []
    for i in range(4):
        jobs.append(lambda i=i: busy_player(options.seconds, "changing%d" % i,
                                            lambda n, i=i: track("Track %d of player %d" % (n, i)), options.rate))
    # A new title of 4 MB five times a second, its art a device that never ends.
    jobs.append(lambda: busy_player(options.seconds, "huge",
                                    lambda n: track("%08d%s" % (n, huge_title), "file:///dev/zero"), 5))
    jobs.append(lambda: busy_player(options.seconds, "steady", lambda n: track("Steady track", "file://" + cover), 0))
    jobs.append(lambda: busy_player(options.seconds, "paused", lambda n: track("Paused track"), 0, Paused))
    return jobs, cover


def run_loop(seconds, setup):
    DBusGMainLoop(set_as_default=True)
    loop = GLib.MainLoop()
    keep = setup()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    del keep


def silent_players(seconds, count):
    def setup():
        players = []
        for i in range(count):
            bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
            name = dbus.service.BusName(PREFIX + "silent%d" % i, bus)
            players.append((bus, name, Silent(bus, PATH)))
        message = announcement(dbus.Dictionary({"xesam:title": "x"}, signature="sv"))
        announce_every(50, [bus for bus, _, _ in players], message)
        return players

    run_loop(seconds, setup)


def huge_player(seconds):
    def setup():
        bus = dbus.SessionBus()
        name = dbus.service.BusName(PREFIX + "huge", bus)
        player = Huge(bus)
        announce_every(200, [bus], announcement(player.metadata))
        return (name, player)

    run_loop(seconds, setup)


def impostor(seconds):
    def setup():
        bus = dbus.SessionBus()
        announce_every(100, [bus], announcement(huge_metadata()))
        return bus

    run_loop(seconds, setup)


def churn(seconds):
    def setup():
        state = {"i": 0}

        def step():
            # A new connection each time: every player is a new owner, then gone.
            bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
            for k in range(5):
                bus.request_name(PREFIX + "churn%d" % ((state["i"] + k) % 40))
            bus.send_message(announcement(dbus.Dictionary({"xesam:title": "c"}, signature="sv")))
            bus.close()
            state["i"] += 5
            return True

        GLib.timeout_add(20, step)
        return state

    run_loop(seconds, setup)


def watchdog(seconds, after, interval):
    bus = dbus.SessionBus()
    answers = []
    start = time.monotonic()
    while time.monotonic() - start < seconds + after:
        asked = time.monotonic()
        try:
            bus.call_blocking("com.ardwent.halvern", "/com/ardwent/halvern", "com.ardwent.halvern.App",
                              "OnboardingCommand", "s", ["storm"], timeout=120)
            ok = True
        except dbus.exceptions.DBusException as error:
            ok = False
            print("watchdog: %s" % error.get_dbus_name(), file=sys.stderr)
        took = time.monotonic() - asked
        answers.append((asked - start, took, ok))
        time.sleep(max(0.0, interval - took))
    return answers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--after", type=float, default=10)
    parser.add_argument("--limit", type=float, default=2.0)
    parser.add_argument("--interval", type=float, default=0.1)
    parser.add_argument("--mix", choices=("hostile", "busy"), default="hostile")
    parser.add_argument("--silent", type=int, default=20, help="the hostile mix's silent players")
    parser.add_argument("--rate", type=float, default=520, help="the busy mix's track changes a second")
    options = parser.parse_args()

    cover = None
    if options.mix == "busy":
        jobs, cover = busy_jobs(options)
    else:
        jobs = (lambda: silent_players(options.seconds, options.silent), lambda: huge_player(options.seconds),
                lambda: impostor(options.seconds), lambda: churn(options.seconds))
    children = []
    for job in jobs:
        pid = os.fork()
        if pid == 0:
            try:
                job()
            finally:
                os._exit(0)
        children.append(pid)
    try:
        answers = watchdog(options.seconds, options.after, options.interval)
    finally:
        for pid in children:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            os.waitpid(pid, 0)
        if cover:
            os.remove(cover)

    during = [took for at, took, _ in answers if at < options.seconds]
    later = [took for at, took, _ in answers if at >= options.seconds]
    failed = sum(1 for _, _, ok in answers if not ok)
    worst = max(took for _, took, _ in answers)
    for at, took, _ in answers:
        if took > options.limit / 2:
            print("watchdog: the call at %.1f s took %.3f s" % (at, took))
    median = lambda times: sorted(times)[len(times) // 2] if times else 0
    print("watchdog: %d calls, %d failed; during the storm median %.1f ms, longest %.1f ms; after it median %.1f ms, "
          "longest %.1f ms" % (len(answers), failed, median(during) * 1000, max(during, default=0) * 1000,
                               median(later) * 1000, max(later, default=0) * 1000))
    return 0 if worst <= options.limit and failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
