#!/usr/bin/python3
"""Media players on the session bus for the soak run (tools/soak.py), driven by lines on standard
input, each answered "ok" (or "error: ...") on standard output once done:

    add NAME ART        a player org.mpris.MediaPlayer2.NAME on a connection of its own, playing
                        its first track; ART is the artwork's path, or - for none
    track NAME ART      the next track, with ART
    seek NAME SECONDS   jumps to SECONDS into the track (Seeked)
    pause NAME / play NAME
    quit NAME           closes the player's connection: its name leaves the bus

Each is a stand-in player of tools/mpris_standin.py. Needs python3-dbus and python3-gi."""

import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from mpris_standin import ROOT, StandInPlayer, Tracks


def soak_player(bus, name, art):
    tracks = Tracks(f"/org/soak/{name}", lambda number: f"Track {number} of {name}", f"The {name.capitalize()}s",
                    "Soak")
    return StandInPlayer(bus, f"Soak {name}", f"soak-{name}", tracks, art=art)


class Players:
    def __init__(self, address):
        self.address = address
        self.players = {}

    def add(self, name, art):
        if name in self.players:
            raise ValueError(f"{name} plays already")
        bus = dbus.bus.BusConnection(self.address)
        owned = dbus.service.BusName(f"{ROOT}.{name}", bus)
        self.players[name] = (bus, owned, soak_player(bus, name, None if art == "-" else art))

    def player(self, name):
        if name not in self.players:
            raise ValueError(f"no player {name}")
        return self.players[name][2]

    def quit(self, name):
        bus, owned, player = self.players.pop(name)
        player.remove_from_connection()
        del owned
        bus.close()

    def handle(self, words):
        command, name, rest = words[0], words[1], words[2:]
        if command == "add":
            self.add(name, rest[0])
        elif command == "track":
            self.player(name).next_track(None if rest[0] == "-" else rest[0])
        elif command == "seek":
            self.player(name).seek(float(rest[0]))
        elif command in ("pause", "play"):
            self.player(name).set_status("Paused" if command == "pause" else "Playing")
        elif command == "quit":
            self.player(name)
            self.quit(name)
        else:
            raise ValueError(f"unknown command {command}")


def main():
    DBusGMainLoop(set_as_default=True)
    players = Players(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    loop = GLib.MainLoop()

    def line_arrived(stream, condition):
        line = stream.readline()
        if not line:
            loop.quit()
            return False
        try:
            players.handle(line.split())
            answer = "ok"
        except (ValueError, IndexError, dbus.exceptions.DBusException) as error:
            answer = f"error: {error}"
        print(answer, flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, line_arrived)
    print("ready", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
