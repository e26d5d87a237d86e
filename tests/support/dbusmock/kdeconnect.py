'''KDE Connect's daemon for python3-dbusmock: its list of devices and, for each device, the
properties and the share plugin the app uses. What the share plugins were asked to send is in
each plugin object's call log (org.freedesktop.DBus.Mock.GetMethodCalls on
/modules/kdeconnect/devices/<id>/share).

Parameters: "legacy": true plays a daemon from before shareUrls, which calls a trusted device
paired; "refusal": an error message every share call answers with.
Mock methods: AddDevice(id, name, reachable, trusted), SetReachable(id, reachable).
'''

import dbus
from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.kde.kdeconnect'
MAIN_OBJ = '/modules/kdeconnect'
MAIN_IFACE = 'org.kde.kdeconnect.daemon'
SYSTEM_BUS = False

DEVICE_IFACE = 'org.kde.kdeconnect.device'
SHARE_IFACE = 'org.kde.kdeconnect.device.share'
DEVICES = MAIN_OBJ + '/devices/'

settings = {'legacy': False, 'refusal': ''}


def device_ids(_self, only_reachable, only_paired):
    ids = []
    for path, obj in sorted(mockobject.objects.items()):
        if not path.startswith(DEVICES) or path.count('/') != 4:
            continue
        props = obj.props[DEVICE_IFACE]
        trusted = props.get('isTrusted', props.get('isPaired', False))
        if (only_reachable and not props['isReachable']) or (only_paired and not trusted):
            continue
        ids.append(path[len(DEVICES):])
    return dbus.Array(ids, signature='s')


def share(_self, *_urls):
    if settings['refusal']:
        raise dbus.exceptions.DBusException(settings['refusal'], name='org.kde.kdeconnect.Error')


def load(mock, parameters):
    settings['legacy'] = bool(parameters.get('legacy', False))
    settings['refusal'] = str(parameters.get('refusal', ''))
    mock.AddMethods(MAIN_IFACE, [('devices', 'bb', 'as', device_ids)])


@dbus.service.method(MOCK_IFACE, in_signature='ssbb', out_signature='')
def AddDevice(self, device_id, name, reachable, trusted):
    trust = 'isPaired' if settings['legacy'] else 'isTrusted'
    self.AddObject(DEVICES + device_id, DEVICE_IFACE, {
        'name': dbus.String(name, variant_level=1),
        'isReachable': dbus.Boolean(reachable, variant_level=1),
        trust: dbus.Boolean(trusted, variant_level=1),
    }, [])
    methods = [('shareUrl', 's', '', share)]
    if not settings['legacy']:
        methods.append(('shareUrls', 'as', '', share))
    self.AddObject(DEVICES + device_id + '/share', SHARE_IFACE, {}, methods)
    self.EmitSignal(MAIN_IFACE, 'deviceAdded', 's', [device_id])


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetReachable(self, device_id, reachable):
    device = mockobject.objects[DEVICES + device_id]
    device.props[DEVICE_IFACE]['isReachable'] = dbus.Boolean(reachable, variant_level=1)
    device.EmitSignal(DEVICE_IFACE, 'reachableChanged', 'b', [reachable])
    self.EmitSignal(MAIN_IFACE, 'deviceVisibilityChanged', 'sb', [device_id, reachable])
