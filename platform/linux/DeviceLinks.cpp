#include "platform/linux/DeviceLinks.h"

#include "platform/linux/DBusCalls.h"
#include "platform/linux/GSConnectDevices.h"
#include "platform/linux/KdeConnectDevices.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <utility>

namespace deviceLink {

bool isPlainId(const QString& id)
{
    if (id.isEmpty() || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

QString shown(const QString& text, int limit)
{
    // Control characters go before the spaces are gathered, so none leaves two spaces together.
    QString line = text;
    line.removeIf([](QChar c) { return !c.isPrint() && !c.isSpace(); });
    line = line.simplified();
    if (line.size() > limit) line = line.left(limit - 1).trimmed() + QChar(0x2026);
    return line;
}

QString reason(const QDBusMessage& reply)
{
    constexpr int kLimit = 200;
    const QString message = shown(reply.errorMessage(), kLimit);
    return message.isEmpty() ? shown(reply.errorName(), kLimit) : message;
}

QString cannotTake() { return QStringLiteral("The device cannot take these items."); }

NearbyDevice named(const QString& id, const QVariant& name)
{
    const QString shownName = shown(dbus::typed<QString>(name).value_or(QString()), nameLimit);
    return {id, shownName.isEmpty() ? id : shownName};
}

QList<NearbyDevice> sorted(QList<NearbyDevice> devices)
{
    std::sort(devices.begin(), devices.end(), [](const NearbyDevice& a, const NearbyDevice& b) {
        const int byName = QString::localeAwareCompare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    return devices;
}

}  // namespace deviceLink

std::unique_ptr<NearbyDevices> NearbyDevices::create()
{
    // Each link subscribes to its daemon's signals as it is made: a round trip to the bus's
    // thread for each, made when the app starts following rather than before its first frame.
    std::vector<DeviceLinks::Maker> makers;
    makers.emplace_back([] { return std::make_unique<KdeConnectDevices>(QDBusConnection::sessionBus()); });
    makers.emplace_back([] { return std::make_unique<GSConnectDevices>(QDBusConnection::sessionBus()); });
    return std::make_unique<DeviceLinks>(std::move(makers));
}

DeviceLinks::DeviceLinks(std::vector<std::unique_ptr<NearbyDevices>> links, QObject* parent)
    : NearbyDevices(parent)
{
    for (auto& link : links) add(std::move(link));
}

DeviceLinks::DeviceLinks(std::vector<Maker> makers, QObject* parent)
    : NearbyDevices(parent)
    , makers_(std::move(makers))
{
}

void DeviceLinks::follow()
{
    for (const Maker& make : std::exchange(makers_, {})) {
        if (std::unique_ptr<NearbyDevices> link = make()) add(std::move(link));
    }
}

void DeviceLinks::add(std::unique_ptr<NearbyDevices> link)
{
    connect(link.get(), &NearbyDevices::devicesChanged, this, &DeviceLinks::devicesChanged);
    links_.push_back(std::move(link));
}

DeviceLinks::~DeviceLinks() = default;

NearbyDevices* DeviceLinks::offering() const
{
    for (const auto& link : links_) {
        if (!link->devices().isEmpty()) return link.get();
    }
    return nullptr;
}

QList<NearbyDevice> DeviceLinks::devices() const
{
    const NearbyDevices* link = offering();
    return link ? link->devices() : QList<NearbyDevice>();
}

void DeviceLinks::share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done)
{
    if (NearbyDevices* link = offering()) {
        link->share(id, files, context, std::move(done));
    } else {
        done(deviceLink::cannotTake());
    }
}
