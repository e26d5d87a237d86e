#!/usr/bin/python3
"""A media player on the session bus for tools/measure.sh: owns org.mpris.MediaPlayer2.measure,
holds one track, and plays on SIGUSR1 and pauses on SIGUSR2, announcing each change as a player
does (PropertiesChanged): a stand-in player of tools/mpris_standin.py. Starts paused. Needs python3-dbus
and python3-gi."""

import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from mpris_standin import ROOT, StandInPlayer, Tracks


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(ROOT + ".measure", bus)
    player = StandInPlayer(bus, "Measure Player", "measure-player",
                           Tracks("/org/measure", lambda number: "Measured Track", "The Measurers", "Figures"),
                           status="Paused")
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
