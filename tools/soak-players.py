#!/usr/bin/python3
"""Media players on the session bus for the soak run (tools/soak.py), driven by lines on standard
input, each answered "ok" (or "error: ...") on standard output once done:

    add NAME ART        a player org.mpris.MediaPlayer2.NAME on a connection of its own, playing
                        its first track; ART is the artwork's path, or - for none
    track NAME ART      the next track, with ART
    seek NAME SECONDS   jumps to SECONDS into the track (Seeked)
    pause NAME / play NAME
    quit NAME           closes the player's connection: its name leaves the bus

Each player answers Get and GetAll, and takes Play, Pause, PlayPause, Next, Previous, Seek and
SetPosition as a player does (the island's buttons send them). Needs python3-dbus and python3-gi."""

import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"
TRACK_SECONDS = 215


class Player(dbus.service.Object):
    def __init__(self, bus, name, art):
        super().__init__(bus, PATH)
        self.bus, self.name = bus, name
        self.status = "Playing"
        self.track = 0
        self.position = 0
        self.art = art

    def metadata(self):
        data = {
            "mpris:trackid": dbus.ObjectPath(f"/org/soak/{self.name}/track/{self.track}"),
            "mpris:length": dbus.Int64(TRACK_SECONDS * 1_000_000),
            "xesam:title": f"Track {self.track} of {self.name}",
            "xesam:artist": dbus.Array([f"The {self.name.capitalize()}s"], signature="s"),
            "xesam:album": "Soak",
        }
        if self.art:
            data["mpris:artUrl"] = "file://" + self.art
        return dbus.Dictionary(data, signature="sv")

    def player_properties(self):
        return {
            "PlaybackStatus": self.status,
            "Metadata": self.metadata(),
            "Rate": 1.0,
            "Volume": 1.0,
            "Position": dbus.Int64(self.position * 1_000_000),
            "CanPlay": True,
            "CanPause": True,
            "CanGoNext": True,
            "CanGoPrevious": True,
            "CanSeek": True,
            "CanControl": True,
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        properties = self.GetAll(interface)
        if name not in properties:
            raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")
        return properties[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == PLAYER:
            return self.player_properties()
        if interface == ROOT:
            return {"Identity": f"Soak {self.name}", "DesktopEntry": f"soak-{self.name}", "CanQuit": False,
                    "CanRaise": False}
        return {}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.signal(PLAYER, signature="x")
    def Seeked(self, position):
        pass

    @dbus.service.method(PLAYER)
    def Play(self):
        self.set_status("Playing")

    @dbus.service.method(PLAYER)
    def Pause(self):
        self.set_status("Paused")

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        self.set_status("Paused" if self.status == "Playing" else "Playing")

    @dbus.service.method(PLAYER)
    def Next(self):
        self.next_track(self.art)

    @dbus.service.method(PLAYER)
    def Previous(self):
        self.seek(0)

    @dbus.service.method(PLAYER, in_signature="x")
    def Seek(self, offset):
        self.seek(max(0, self.position + offset // 1_000_000))

    @dbus.service.method(PLAYER, in_signature="ox")
    def SetPosition(self, track, position):
        self.seek(max(0, position // 1_000_000))

    def set_status(self, status):
        self.status = status
        self.PropertiesChanged(PLAYER, {"PlaybackStatus": status}, [])

    def next_track(self, art):
        self.track += 1
        self.position = 0
        self.art = art
        self.PropertiesChanged(PLAYER, {"Metadata": self.metadata(), "Position": dbus.Int64(0)}, [])

    def seek(self, seconds):
        self.position = min(int(seconds), TRACK_SECONDS)
        self.Seeked(dbus.Int64(self.position * 1_000_000))


class Players:
    def __init__(self, address):
        self.address = address
        self.players = {}

    def add(self, name, art):
        if name in self.players:
            raise ValueError(f"{name} plays already")
        bus = dbus.bus.BusConnection(self.address)
        owned = dbus.service.BusName(f"{ROOT}.{name}", bus)
        self.players[name] = (bus, owned, Player(bus, name, None if art == "-" else art))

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
