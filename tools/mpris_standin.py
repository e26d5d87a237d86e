"""A stand-in media player for the tools that drive the app: one MPRIS player object on a D-Bus
connection, with a numbered track, that answers Get and GetAll and takes Play, Pause, PlayPause,
Next, Previous, Seek and SetPosition as a player does (the island's buttons send them), announcing
each change (PropertiesChanged, Seeked). Needs python3-dbus."""

import dbus
import dbus.service

PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"
TRACK_SECONDS = 215


class Tracks:
    """What a player's tracks are called: `titled(number)` gives the title of track `number`."""

    def __init__(self, prefix, titled, artist, album):
        self.prefix, self.titled, self.artist, self.album = prefix, titled, artist, album


class StandInPlayer(dbus.service.Object):
    def __init__(self, bus, identity, desktop_entry, tracks, status="Playing", art=None):
        super().__init__(bus, PATH)
        self.identity, self.desktop_entry, self.tracks = identity, desktop_entry, tracks
        self.status = status
        self.track = 0
        self.position = 0
        self.art = art

    def metadata(self):
        data = {
            "mpris:trackid": dbus.ObjectPath(f"{self.tracks.prefix}/track/{self.track}"),
            "mpris:length": dbus.Int64(TRACK_SECONDS * 1_000_000),
            "xesam:title": self.tracks.titled(self.track),
            "xesam:artist": dbus.Array([self.tracks.artist], signature="s"),
            "xesam:album": self.tracks.album,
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
            return {"Identity": self.identity, "DesktopEntry": self.desktop_entry, "CanQuit": False,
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
