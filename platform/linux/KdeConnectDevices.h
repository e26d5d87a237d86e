#pragma once

#include "platform/NearbyDevices.h"

#include <QDBusConnection>
#include <QSet>
#include <QVariantMap>

#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

// The devices of KDE Connect's daemon (org.kde.kdeconnect on the session bus): the paired,
// reachable ones it lists, named by their `name` property, and files handed to a device's share
// plugin. The list is asked again whenever the daemon comes or goes, says a device was added,
// removed or changed visibility, or a listed device says its reachability, name or pairing
// changed; nothing is polled. What the daemon answers is checked: device ids become object
// paths only when they are plain, names are trimmed and bounded, and answers of another shape
// or to an older question are dropped.
class KdeConnectDevices final : public NearbyDevices {
    Q_OBJECT
public:
    static constexpr const char* service = "org.kde.kdeconnect";

    explicit KdeConnectDevices(QDBusConnection bus, QObject* parent = nullptr);
    ~KdeConnectDevices() override;

    QList<NearbyDevice> devices() const override { return devices_; }
    void share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done) override;

    // The device `id` as its properties describe it, when it is reachable and trusted (paired,
    // as older daemons say): named by its `name` on one line, bounded (the id when blank).
    static std::optional<NearbyDevice> readDevice(const QString& id, const QVariantMap& properties);

private slots:
    void relist();

private:
    void take(QList<NearbyDevice> devices);
    void followDevices(const QSet<QString>& ids);
    void shareOneByOne(const QString& path, QStringList urls, QObject* context, ShareDone done);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    QList<NearbyDevice> devices_;
    QSet<QString> followed_;
    // Counts the questions, so an answer that comes after a newer question is dropped.
    quint64 generation_ = 0;
};
