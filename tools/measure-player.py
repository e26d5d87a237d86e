#!/usr/bin/python3
"""A media player on the session bus for tools/measure.sh: owns org.mpris.MediaPlayer2.measure,
holds one track, and plays on SIGUSR1 and pauses on SIGUSR2, announcing each change as a player
does (PropertiesChanged). Starts paused. Needs python3-dbus and python3-gi."""

import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.status = "Paused"

    def player_properties(self):
        return {
            "PlaybackStatus": self.status,
            "Metadata": dbus.Dictionary(
                {
                    "mpris:trackid": dbus.ObjectPath("/org/measure/track/1"),
                    "mpris:length": dbus.Int64(215_000_000),
                    "xesam:title": "Measured Track",
                    "xesam:artist": dbus.Array(["The Measurers"], signature="s"),
                    "xesam:album": "Figures",
                },
                signature="sv",
            ),
            "Rate": 1.0,
            "Volume": 1.0,
            "Position": dbus.Int64(0),
            "CanPlay": True,
            "CanPause": True,
            "CanGoNext": True,
            "CanGoPrevious": True,
            "CanSeek": True,
            "CanControl": True,
        }

    def root_properties(self):
        return {"Identity": "Measure Player", "DesktopEntry": "measure-player", "CanQuit": False, "CanRaise": False}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == PLAYER:
            return self.player_properties()
        if interface == ROOT:
            return self.root_properties()
        return {}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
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

    def set_status(self, status):
        self.status = status
        self.PropertiesChanged(PLAYER, {"PlaybackStatus": status, "Position": dbus.Int64(0)}, [])


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(ROOT + ".measure", bus)
    player = Player(bus)
    loop = GLib.MainLoop()

    def on(status):
        player.set_status(status)
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, on, "Playing")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, on, "Paused")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name
    return 0


if __name__ == "__main__":
    sys.exit(main())
