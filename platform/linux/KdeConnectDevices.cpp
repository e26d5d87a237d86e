#include "platform/linux/KdeConnectDevices.h"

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

Q_LOGGING_CATEGORY(lcNearby, "com.ardwent.halvern.nearby")

namespace {

constexpr auto kDaemonPath = "/modules/kdeconnect";
constexpr auto kDaemonInterface = "org.kde.kdeconnect.daemon";
constexpr auto kDeviceInterface = "org.kde.kdeconnect.device";
constexpr auto kShareInterface = "org.kde.kdeconnect.device.share";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
// The daemon's signals that the list may have changed, and a device's own.
constexpr const char* kDaemonSignals[] = {"deviceAdded", "deviceRemoved", "deviceVisibilityChanged",
                                          "deviceListChanged"};
constexpr const char* kDeviceSignals[] = {"reachableChanged", "nameChanged", "trustedChanged", "pairStateChanged",
                                          "pairingChanged"};

QString devicePath(const QString& id) { return QLatin1String(kDaemonPath) + QStringLiteral("/devices/") + id; }

}  // namespace

KdeConnectDevices::KdeConnectDevices(QDBusConnection bus, QObject* parent)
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
                    followDevices({});
                    take({});
                } else {
                    relist();
                }
            });
    // Subscribed by the well-known name: only its current owner is heard.
    for (const char* name : kDaemonSignals) {
        bus_.connect(QString::fromLatin1(service), QString::fromLatin1(kDaemonPath),
                     QString::fromLatin1(kDaemonInterface), QString::fromLatin1(name), this, SLOT(relist()));
    }
    // Asked without a round trip first: a daemon that isn't running answers nothing, which lists
    // no device.
    relist();
}

KdeConnectDevices::~KdeConnectDevices() = default;

void KdeConnectDevices::relist()
{
    const quint64 question = ++generation_;
    QDBusMessage list = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(kDaemonPath),
                                                       QString::fromLatin1(kDaemonInterface), "devices");
    list << true << true;  // only reachable, only paired
    dbus::callWithoutStarting(bus_, this, list, [this, question](const QDBusMessage& reply) {
        if (question != generation_) return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("as")) {
            if (reply.type() == QDBusMessage::ErrorMessage && !dbus::isNotRunning(reply))
                qCInfo(lcNearby) << "the device link did not list its devices:" << reply.errorName();
            take({});
            return;
        }
        QStringList ids = reply.arguments().constFirst().toStringList();
        ids.removeIf([](const QString& id) { return !deviceLink::isPlainId(id); });
        ids.removeDuplicates();
        if (ids.size() > deviceLink::maxDevices) ids.resize(deviceLink::maxDevices);
        followDevices(QSet<QString>(ids.begin(), ids.end()));
        if (ids.isEmpty()) {
            take({});
            return;
        }
        // Each listed device's properties; the list is taken once all have answered.
        struct Gathering {
            int waiting = 0;
            QList<NearbyDevice> devices;
        };
        auto gathering = std::make_shared<Gathering>();
        gathering->waiting = int(ids.size());
        for (const QString& id : ids) {
            QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(service), devicePath(id),
                                                              QString::fromLatin1(kProperties), "GetAll");
            get << QString::fromLatin1(kDeviceInterface);
            dbus::callWithoutStarting(bus_, this, get, [this, question, gathering, id](const QDBusMessage& reply) {
                if (question != generation_) return;
                if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("a{sv}")) {
                    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
                    if (std::optional<NearbyDevice> device = readDevice(id, properties))
                        gathering->devices.append(*device);
                }
                if (--gathering->waiting == 0) take(gathering->devices);
            });
        }
    });
}

std::optional<NearbyDevice> KdeConnectDevices::readDevice(const QString& id, const QVariantMap& properties)
{
    if (!dbus::typed<bool>(properties, "isReachable").value_or(false)) return std::nullopt;
    // Older daemons call a trusted device paired.
    const bool trusted =
        dbus::typed<bool>(properties, "isTrusted").value_or(dbus::typed<bool>(properties, "isPaired").value_or(false));
    if (!trusted) return std::nullopt;
    return deviceLink::named(id, properties.value(QStringLiteral("name")));
}

void KdeConnectDevices::take(QList<NearbyDevice> devices)
{
    devices = deviceLink::sorted(std::move(devices));
    if (devices == devices_) return;
    devices_ = std::move(devices);
    emit devicesChanged();
}

void KdeConnectDevices::followDevices(const QSet<QString>& ids)
{
    const auto subscribe = [this](const QString& id, bool on) {
        for (const char* name : kDeviceSignals) {
            const QString args[] = {QString::fromLatin1(service), devicePath(id), QString::fromLatin1(kDeviceInterface),
                                    QString::fromLatin1(name)};
            if (on) {
                bus_.connect(args[0], args[1], args[2], args[3], this, SLOT(relist()));
            } else {
                bus_.disconnect(args[0], args[1], args[2], args[3], this, SLOT(relist()));
            }
        }
    };
    for (const QString& id : followed_ - ids) subscribe(id, false);
    for (const QString& id : ids - followed_) subscribe(id, true);
    followed_ = ids;
}

void KdeConnectDevices::share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done)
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
    const QString path = devicePath(id) + QStringLiteral("/share");
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), path,
                                                       QString::fromLatin1(kShareInterface), "shareUrls");
    call << urls;
    // Answered while both this and the asker live.
    dbus::callWithoutStarting(
        bus_, this, call, [this, path, urls, context = QPointer(context), done](const QDBusMessage& reply) {
            if (!context) return;
            if (reply.type() == QDBusMessage::ReplyMessage) {
                done(std::nullopt);
            } else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
                // Daemons before shareUrls take one URL a call.
                shareOneByOne(path, urls, context, done);
            } else {
                done(deviceLink::reason(reply));
            }
        });
}

void KdeConnectDevices::shareOneByOne(const QString& path, QStringList urls, QObject* context, ShareDone done)
{
    if (urls.isEmpty()) {
        done(std::nullopt);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), path,
                                                       QString::fromLatin1(kShareInterface), "shareUrl");
    call << urls.takeFirst();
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
