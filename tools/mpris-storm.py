#!/usr/bin/python3
"""A hostile storm of media players on the session bus, with a watchdog on the app's own interface.

For the storm's length, at once: players that appear and vanish without end, players that own
their names but never answer Get or GetAll while announcing changes many times a second, a player
with megabytes of metadata (a huge title, thousands of artists) announcing it over and over, and a
client owning no player name that sends such announcements in a player's place. Meanwhile, and for
a while after, the watchdog calls the app's OpenSettings once a second and records how long each
answer took. Prints the figures and exits non-zero when an answer took longer than --limit.

    tools/mpris-storm.py [--seconds 30] [--after 10] [--limit 2.0]

Needs python3-dbus and python3-gi, and the app running on the session bus (tools/mpris-storm.sh
runs both on a private display and bus)."""

import argparse
import os
import signal
import sys
import time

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


def watchdog(seconds, after, storm_seconds):
    bus = dbus.SessionBus()
    answers = []
    start = time.monotonic()
    while time.monotonic() - start < seconds + after:
        asked = time.monotonic()
        try:
            bus.call_blocking("com.ardwent.halvern", "/com/ardwent/halvern", "com.ardwent.halvern.App",
                              "OpenSettings", "s", [""], timeout=120)
            ok = True
        except dbus.exceptions.DBusException as error:
            ok = False
            print("watchdog: %s" % error.get_dbus_name(), file=sys.stderr)
        took = time.monotonic() - asked
        answers.append((asked - start, took, ok))
        time.sleep(max(0.0, 1.0 - took))
    return answers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--after", type=float, default=10)
    parser.add_argument("--limit", type=float, default=2.0)
    parser.add_argument("--silent", type=int, default=20)
    options = parser.parse_args()

    children = []
    for job in (lambda: silent_players(options.seconds, options.silent), lambda: huge_player(options.seconds),
                lambda: impostor(options.seconds), lambda: churn(options.seconds)):
        pid = os.fork()
        if pid == 0:
            try:
                job()
            finally:
                os._exit(0)
        children.append(pid)
    try:
        answers = watchdog(options.seconds, options.after, options.seconds)
    finally:
        for pid in children:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            os.waitpid(pid, 0)

    during = [took for at, took, _ in answers if at < options.seconds]
    later = [took for at, took, _ in answers if at >= options.seconds]
    failed = sum(1 for _, _, ok in answers if not ok)
    worst = max(took for _, took, _ in answers)
    for at, took, _ in answers:
        if took > options.limit / 2:
            print("watchdog: the call at %.1f s took %.3f s" % (at, took))
    print("watchdog: %d calls, %d failed; during the storm longest %.3f s, median %.3f s; after it longest %.3f s"
          % (len(answers), failed, max(during, default=0), sorted(during)[len(during) // 2] if during else 0,
             max(later, default=0)))
    return 0 if worst <= options.limit and failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
