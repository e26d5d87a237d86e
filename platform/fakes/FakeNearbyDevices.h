#pragma once

#include "platform/NearbyDevices.h"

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

    void follow() override { ++follows; }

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
    int follows = 0;

private:
    QList<NearbyDevice> devices_;
};
