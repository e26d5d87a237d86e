#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A phone or computer paired with this one, in reach now.
struct NearbyDevice {
    QString id;
    QString name;
    friend bool operator==(const NearbyDevice&, const NearbyDevice&) = default;
};

// The paired devices in reach that files can be sent to, as the desktop's device link knows
// them, followed as they come and go and as the link itself starts and stops. On the GUI
// thread.
class NearbyDevices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Paired and reachable, by name; empty while the link does not run.
    virtual QList<NearbyDevice> devices() const = 0;

    // Hands `files` (local file URLs) to the device `id`. `done` runs once while `context`
    // lives: with nothing when the link took the files, or with its reason for refusing them.
    using ShareDone = std::function<void(const std::optional<QString>& failure)>;
    virtual void share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done) = 0;

    // KDE Connect's daemon on the session bus.
    static std::unique_ptr<NearbyDevices> create();

signals:
    // devices() changed.
    void devicesChanged();
};

// Devices the test puts in reach; the shares wait until the test finishes them.
class FakeNearbyDevices final : public NearbyDevices {
public:
    struct Share {
        QString id;
        QList<QUrl> files;
        ShareDone done;
    };

    using NearbyDevices::NearbyDevices;
    QList<NearbyDevice> devices() const override { return devices_; }
    void share(const QString& id, const QList<QUrl>& files, QObject*, ShareDone done) override
    {
        shares.push_back({id, files, std::move(done)});
    }

    void setDevices(QList<NearbyDevice> devices)
    {
        devices_ = std::move(devices);
        emit devicesChanged();
    }
    // Answers the share at `index` as the link would.
    void finish(std::size_t index, const std::optional<QString>& failure = std::nullopt)
    {
        if (shares.at(index).done) shares.at(index).done(failure);
    }

    std::vector<Share> shares;

private:
    QList<NearbyDevice> devices_;
};
