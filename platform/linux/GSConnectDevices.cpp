#include "platform/linux/GSConnectDevices.h"

#include "platform/linux/DBusCalls.h"
#include "platform/linux/DeviceLinks.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcGSConnect, "com.ardwent.halvern.nearby")

namespace {

constexpr auto kDeviceInterface = "org.gnome.Shell.Extensions.GSConnect.Device";
constexpr auto kActions = "org.gtk.Actions";
constexpr auto kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kShareFile = "shareFile";

QString deviceFolder() { return QLatin1String(GSConnectDevices::root) + QStringLiteral("/Device/"); }

// The device an object of the daemon's tree names, when it is one: its path ends in a plain id.
std::optional<QString> deviceId(const QString& path)
{
    if (!path.startsWith(deviceFolder())) return std::nullopt;
    const QString id = path.mid(deviceFolder().size());
    if (!deviceLink::isPlainId(id)) return std::nullopt;
    return id;
}

}  // namespace

GSConnectDevices::GSConnectDevices(QDBusConnection bus, QObject* parent)
    : NearbyDevices(parent)
    , bus_(std::move(bus))
    , watcher_(
          new QDBusServiceWatcher(QString::fromLatin1(service), bus_, QDBusServiceWatcher::WatchForOwnerChange, this))
{
    if (!bus_.isConnected()) return;
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty()) {
                    ++generation_;  // an answer of the old daemon still on its way is dropped
                    take({});
                } else {
                    relist();
                }
            });
    // Subscribed by the well-known name: only its current owner is heard. The daemon's other
    // objects change their properties too (a phone's battery); only a device's count.
    const QString name = QString::fromLatin1(service);
    for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"}) {
        bus_.connect(name, QString::fromLatin1(root), QString::fromLatin1(kObjectManager), QString::fromLatin1(signal),
                     this, SLOT(relist()));
    }
    bus_.connect(name, QString(), QString::fromLatin1(kProperties), QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    bus_.connect(name, QString(), QString::fromLatin1(kActions), QStringLiteral("Changed"), this,
                 SLOT(actionsChanged(QDBusMessage)));
    // Asked without a round trip first: a daemon that isn't running answers nothing, which lists
    // no device.
    relist();
}

GSConnectDevices::~GSConnectDevices() = default;

std::optional<NearbyDevice> GSConnectDevices::readDevice(const QString& path,
                                                         const QMap<QString, QVariantMap>& interfaces)
{
    const std::optional<QString> id = deviceId(path);
    const auto device = interfaces.constFind(QLatin1String(kDeviceInterface));
    if (!id || device == interfaces.constEnd()) return std::nullopt;
    if (!dbus::typed<bool>(*device, "Connected").value_or(false)) return std::nullopt;
    if (!dbus::typed<bool>(*device, "Paired").value_or(false)) return std::nullopt;
    return deviceLink::named(*id, device->value(QStringLiteral("Name")));
}

void GSConnectDevices::propertiesChanged(const QDBusMessage& message)
{
    if (!deviceId(message.path())) return;
    if (message.arguments().value(0).toString() == QLatin1String(kDeviceInterface)) relist();
}

void GSConnectDevices::actionsChanged(const QDBusMessage& message)
{
    if (deviceId(message.path())) relist();
}

void GSConnectDevices::relist()
{
    const quint64 question = ++generation_;
    const QDBusMessage list = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(root),
                                                             QString::fromLatin1(kObjectManager), "GetManagedObjects");
    dbus::callWithoutStarting(bus_, this, list, [this, question](const QDBusMessage& reply) {
        if (question != generation_) return;
        const std::optional<dbus::ManagedObjects> objects = dbus::managedObjects(reply);
        if (!objects) {
            if (reply.type() == QDBusMessage::ErrorMessage && !dbus::isNotRunning(reply))
                qCInfo(lcGSConnect) << "GSConnect did not list its devices:" << reply.errorName();
            take({});
            return;
        }
        // The connected, paired devices; each is then asked whether it takes files.
        QList<NearbyDevice> candidates;
        for (auto object = objects->cbegin(); object != objects->cend(); ++object) {
            if (std::optional<NearbyDevice> device = readDevice(object.key(), *object)) candidates.append(*device);
        }
        candidates = deviceLink::sorted(std::move(candidates));
        if (candidates.size() > deviceLink::maxDevices) candidates.resize(deviceLink::maxDevices);
        if (candidates.isEmpty()) {
            take({});
            return;
        }
        struct Gathering {
            int waiting = 0;
            QList<NearbyDevice> devices;
        };
        auto gathering = std::make_shared<Gathering>();
        gathering->waiting = int(candidates.size());
        for (const NearbyDevice& candidate : candidates) {
            const QDBusMessage actions = QDBusMessage::createMethodCall(
                QString::fromLatin1(service), deviceFolder() + candidate.id, QString::fromLatin1(kActions), "List");
            dbus::callWithoutStarting(
                bus_, this, actions, [this, question, gathering, candidate](const QDBusMessage& reply) {
                    if (question != generation_) return;
                    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("as") &&
                        reply.arguments().constFirst().toStringList().contains(QLatin1String(kShareFile)))
                        gathering->devices.append(candidate);
                    if (--gathering->waiting == 0) take(gathering->devices);
                });
        }
    });
}

void GSConnectDevices::take(QList<NearbyDevice> devices)
{
    devices = deviceLink::sorted(std::move(devices));
    if (devices == devices_) return;
    devices_ = std::move(devices);
    emit devicesChanged();
}

void GSConnectDevices::share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done)
{
    const bool known = std::any_of(devices_.begin(), devices_.end(), [&](const NearbyDevice& d) { return d.id == id; });
    QStringList urls;
    for (const QUrl& file : files) {
        if (file.isLocalFile()) urls.append(file.toString(QUrl::FullyEncoded));
    }
    if (!known || urls.isEmpty() || urls.size() != files.size()) {
        done(deviceLink::cannotTake());
        return;
    }
    shareOneByOne(deviceFolder() + id, urls, context, std::move(done));
}

void GSConnectDevices::shareOneByOne(const QString& path, QStringList urls, QObject* context, ShareDone done)
{
    if (urls.isEmpty()) {
        done(std::nullopt);
        return;
    }
    // shareFile's parameter: the file's URI, and not to open it on arrival.
    QDBusArgument parameter;
    parameter.beginStructure();
    parameter << urls.takeFirst() << false;
    parameter.endStructure();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), path, QString::fromLatin1(kActions), "Activate");
    call << QString::fromLatin1(kShareFile) << QVariantList{QVariant::fromValue(parameter)} << QVariantMap();
    dbus::callWithoutStarting(bus_, this, call,
                              [this, path, urls, context = QPointer(context), done](const QDBusMessage& reply) {
                                  if (!context) return;
                                  if (reply.type() != QDBusMessage::ReplyMessage) {
                                      done(deviceLink::reason(reply));
                                      return;
                                  }
                                  shareOneByOne(path, urls, context, done);
                              });
}
