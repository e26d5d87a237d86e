#include "tray/AirDropService.h"
#include "foundation/Publish.h"

const QString AirDropService::unavailableMessage = QStringLiteral("AirDrop is unavailable on this computer.");
const QString AirDropService::refusedItemsMessage = QStringLiteral("These items cannot be shared with AirDrop.");

void AirDropService::send(const QList<QUrl>& files)
{
    if (files.isEmpty()) return;
    setFiles(files);
    changePhase(AirDropPhase::failed(unavailableMessage));
}

void AirDropService::preview(const QList<QUrl>& files)
{
    setFiles(files);
    changePhase(AirDropPhase::sending());
}

void AirDropService::reset()
{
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
