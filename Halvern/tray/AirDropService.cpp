#include "tray/AirDropService.h"
#include "foundation/Publish.h"

#include <algorithm>

const QString AirDropService::unavailableMessage = QStringLiteral("No paired device is in reach.");
const QString AirDropService::refusedItemsMessage = QStringLiteral("Only files can be sent to a device.");

AirDropService::AirDropService(NearbyDevices* nearby, QObject* parent)
    : QObject(parent)
    , nearby_(nearby)
{
    if (nearby_) connect(nearby_, &NearbyDevices::devicesChanged, this, &AirDropService::followDevices);
}

QList<NearbyDevice> AirDropService::devices() const { return nearby_ ? nearby_->devices() : QList<NearbyDevice>(); }

void AirDropService::send(const QList<QUrl>& files)
{
    if (files.isEmpty()) return;
    setFiles(files);
    ++transfer_;
    choosing_ = false;
    recipient_.reset();
    const QList<NearbyDevice> reachable = devices();
    if (reachable.isEmpty()) {
        changePhase(AirDropPhase::failed(unavailableMessage));
        return;
    }
    if (!std::all_of(files.begin(), files.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
        changePhase(AirDropPhase::failed(refusedItemsMessage));
        return;
    }
    if (reachable.size() == 1) {
        start(reachable.constFirst());
        return;
    }
    choosing_ = true;
    changePhase(AirDropPhase::sending());
}

void AirDropService::sendTo(const QString& deviceId)
{
    if (!isChoosing()) return;
    const QList<NearbyDevice> reachable = devices();
    const auto device =
        std::find_if(reachable.begin(), reachable.end(), [&](const NearbyDevice& d) { return d.id == deviceId; });
    if (device == reachable.end()) return;
    choosing_ = false;
    start(*device);
}

void AirDropService::start(const NearbyDevice& device)
{
    recipient_ = device;
    const quint64 transfer = ++transfer_;
    changePhase(AirDropPhase::sending());
    nearby_->share(device.id, files_, this, [this, transfer](const std::optional<QString>& failure) {
        if (transfer != transfer_ || !phase_.isSending()) return;
        if (failure) {
            sharingFailed(*failure);
        } else {
            sharingCompleted();
        }
    });
}

void AirDropService::followDevices()
{
    emit nearbyChanged();
    if (!phase_.isSending()) return;
    const QList<NearbyDevice> reachable = devices();
    if (choosing_) {
        // The chooser follows the devices; with none left there is nothing to choose.
        if (reachable.isEmpty()) {
            choosing_ = false;
            ++transfer_;
            changePhase(AirDropPhase::failed(unavailableMessage));
        }
        return;
    }
    if (!recipient_) return;  // a preview
    const bool inReach = std::any_of(reachable.begin(), reachable.end(),
                                     [this](const NearbyDevice& d) { return d.id == recipient_->id; });
    if (inReach) return;
    ++transfer_;  // whatever the link answers now comes too late
    changePhase(AirDropPhase::failed(QStringLiteral("%1 went out of reach.").arg(recipient_->name)));
}

void AirDropService::preview(const QList<QUrl>& files)
{
    ++transfer_;
    choosing_ = false;
    recipient_.reset();
    setFiles(files);
    changePhase(AirDropPhase::sending());
}

void AirDropService::reset()
{
    ++transfer_;
    choosing_ = false;
    recipient_.reset();
    setFiles({});
    changePhase(AirDropPhase::idle());
}

void AirDropService::sharingCompleted() { changePhase(AirDropPhase::completed()); }

void AirDropService::sharingFailed(const QString& message) { changePhase(AirDropPhase::failed(message)); }

void AirDropService::setFiles(QList<QUrl> files)
{
    publish(this, files_, std::move(files), &AirDropService::filesChanged);
}

void AirDropService::changePhase(AirDropPhase phase)
{
    phase_ = std::move(phase);
    emit phaseChanged(phase_);
    if (onUpdate) onUpdate(AirDropSnapshot{phase_, files_});
}
