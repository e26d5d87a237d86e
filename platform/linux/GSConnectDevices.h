#pragma once

#include "platform/NearbyDevices.h"

#include <QDBusConnection>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

// The devices of GSConnect, GNOME Shell's device link (org.gnome.Shell.Extensions.GSConnect on
// the session bus). Its object manager lists each known device as an object with the device
// interface (Connected, Paired, Name) and the device's actions; a device is offered while it is
// connected and paired and its actions include "shareFile", which sends one file (a path or a
// URI, and whether to open it on arrival). The tree is read again whenever the daemon comes or
// goes, adds or removes a device, or a device's properties or actions change; nothing is polled.
// What the daemon answers is checked as KDE Connect's is.
class GSConnectDevices final : public NearbyDevices {
    Q_OBJECT
public:
    static constexpr const char* service = "org.gnome.Shell.Extensions.GSConnect";
    static constexpr const char* root = "/org/gnome/Shell/Extensions/GSConnect";

    explicit GSConnectDevices(QDBusConnection bus, QObject* parent = nullptr);
    ~GSConnectDevices() override;

    QList<NearbyDevice> devices() const override { return devices_; }
    void share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done) override;

    // The device an object of the daemon's tree at `path` describes, when it is one, connected
    // and paired: its id is the path's last part, which must be plain; its name is the Name
    // property on one line, bounded (the id when blank). Whether it takes files is not known here.
    static std::optional<NearbyDevice> readDevice(const QString& path, const QMap<QString, QVariantMap>& interfaces);

private slots:
    void relist();
    void propertiesChanged(const QDBusMessage& message);
    void actionsChanged(const QDBusMessage& message);

private:
    void take(QList<NearbyDevice> devices);
    void shareOneByOne(const QString& path, QStringList urls, QObject* context, ShareDone done);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    QList<NearbyDevice> devices_;
    // Counts the questions, so an answer that comes after a newer question is dropped.
    quint64 generation_ = 0;
};
