'''A panel's status-notifier watcher with its host, for python3-dbusmock. The items that
register are in the mock's call log (org.freedesktop.DBus.Mock.GetMethodCalls).

Parameters: "host": false starts the watcher before its host, as a panel does; the host comes
with RegisterStatusNotifierHost, which announces it (StatusNotifierHostRegistered).'''

import dbus

BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False


def register_host(self, _service):
    self.props[MAIN_IFACE]['IsStatusNotifierHostRegistered'] = dbus.Boolean(True)
    self.EmitSignal(MAIN_IFACE, 'StatusNotifierHostRegistered', '', [])


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {
        'IsStatusNotifierHostRegistered': dbus.Boolean(bool(parameters.get('host', True))),
        'ProtocolVersion': dbus.Int32(0),
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterStatusNotifierItem', 's', '', ''),
        ('RegisterStatusNotifierHost', 's', '', register_host),
    ])
