#pragma once

#include "platform/NearbyDevices.h"

#include <functional>
#include <memory>
#include <vector>

class QDBusMessage;

// What the desktop's device links have in common: the checks on what a link's daemon says of
// its devices, and the order they are offered in.
namespace deviceLink {

// More devices than anyone pairs: the rest of a longer answer is left out.
constexpr int maxDevices = 32;
// How long a device's name may be as shown.
constexpr int nameLimit = 64;

// Whether `id` may name a device's object: 1 to 128 letters, digits and underscores.
bool isPlainId(const QString& id);
// A reason or name from a daemon as shown: on one line, printable, at most `limit` characters.
QString shown(const QString& text, int limit);
// The reason an error reply gives, as shown.
QString reason(const QDBusMessage& reply);
// Why a link does not send: the device is not offered, or the items are not local files.
QString cannotTake();
// The device `id` as offered: named by `name` (the daemon's property) as shown, or by its id
// when that is blank or no text.
NearbyDevice named(const QString& id, const QVariant& name);
// `devices` by name, then by id.
QList<NearbyDevice> sorted(QList<NearbyDevice> devices);

}  // namespace deviceLink

// The device links the desktop may run (KDE Connect's daemon, or GSConnect on GNOME Shell), each
// following its own daemon on the bus: the devices offered are those of the first link that
// offers any, and files go through the link that offers the device.
class DeviceLinks final : public NearbyDevices {
    Q_OBJECT
public:
    // `links` in order of preference; owned.
    explicit DeviceLinks(std::vector<std::unique_ptr<NearbyDevices>> links, QObject* parent = nullptr);
    // Links made by `makers`, in order of preference, at the first follow(); none until then.
    using Maker = std::function<std::unique_ptr<NearbyDevices>()>;
    explicit DeviceLinks(std::vector<Maker> makers, QObject* parent = nullptr);
    ~DeviceLinks() override;

    QList<NearbyDevice> devices() const override;
    void share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done) override;
    void follow() override;

private:
    void add(std::unique_ptr<NearbyDevices> link);
    NearbyDevices* offering() const;

    std::vector<Maker> makers_;
    std::vector<std::unique_ptr<NearbyDevices>> links_;
};
