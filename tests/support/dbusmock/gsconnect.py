'''GSConnect (GNOME Shell's device link) for python3-dbusmock: the object manager at its root
lists each device as an object with the device interface and the device's actions. Activating
"shareFile" records the file; SharedFiles(id) tells which files a device was asked to send.

Parameters: "refusal": an error message every action activation answers with.
Mock methods: AddDevice(id, name, connected, paired, shares), SetConnected(id, connected),
RemoveDevice(id), SharedFiles(id).
'''

import dbus
from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.gnome.Shell.Extensions.GSConnect'
MAIN_OBJ = '/org/gnome/Shell/Extensions/GSConnect'
MAIN_IFACE = 'org.gtk.Application'
SYSTEM_BUS = False
IS_OBJECT_MANAGER = True

DEVICE_IFACE = 'org.gnome.Shell.Extensions.GSConnect.Device'
ACTIONS_IFACE = 'org.gtk.Actions'
DEVICES = MAIN_OBJ + '/Device/'

settings = {'refusal': ''}
shared = {}


def load(mock, parameters):
    settings['refusal'] = str(parameters.get('refusal', ''))
    shared.clear()
    mock.AddMethods(MAIN_IFACE, [('Activate', 'a{sv}', '', '')])


def make_activate(device_id):
    def activate(_self, name, parameter, _platform_data):
        if settings['refusal']:
            raise dbus.exceptions.DBusException(settings['refusal'], name='org.freedesktop.DBus.Error.Failed')
        if name != 'shareFile':
            return
        # The action takes one (sb): the file's path or URI, and whether to open it on arrival.
        if len(parameter) != 1 or len(parameter[0]) != 2 or not isinstance(parameter[0][0], str) \
                or not isinstance(parameter[0][1], (bool, dbus.Boolean)):
            raise dbus.exceptions.DBusException('shareFile takes (sb)', name='org.freedesktop.DBus.Error.InvalidArgs')
        shared.setdefault(device_id, []).append(str(parameter[0][0]))
    return activate


@dbus.service.method(MOCK_IFACE, in_signature='ssbbb', out_signature='')
def AddDevice(self, device_id, name, connected, paired, shares):
    path = DEVICES + device_id
    self.AddObject(path, DEVICE_IFACE, {
        'Connected': dbus.Boolean(connected, variant_level=1),
        'Paired': dbus.Boolean(paired, variant_level=1),
        'Name': dbus.String(name, variant_level=1),
        'Id': dbus.String(device_id, variant_level=1),
        'Type': dbus.String('phone', variant_level=1),
    }, [])
    actions = ['activate', 'openSettings'] + (['shareFile', 'shareUri'] if shares else [])
    mockobject.objects[path].AddMethods(ACTIONS_IFACE, [
        ('List', '', 'as', 'ret = dbus.Array(%r, signature="s")' % actions),
        ('Activate', 'sava{sv}', '', make_activate(device_id)),
    ])
    self.object_manager_emit_added(path)


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetConnected(_self, device_id, connected):
    mockobject.objects[DEVICES + device_id].UpdateProperties(
        DEVICE_IFACE, {'Connected': dbus.Boolean(connected, variant_level=1)})


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveDevice(self, device_id):
    path = DEVICES + device_id
    self.EmitSignal('org.freedesktop.DBus.ObjectManager', 'InterfacesRemoved', 'oas',
                    [dbus.ObjectPath(path), [DEVICE_IFACE, ACTIONS_IFACE]])
    self.RemoveObject(path)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='as')
def SharedFiles(_self, device_id):
    return dbus.Array(shared.get(device_id, []), signature='s')
