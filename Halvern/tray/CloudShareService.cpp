#include "tray/CloudShareService.h"
#include "foundation/Publish.h"

namespace {
// This build carries no OAuth client of its own.
const QString defaultClientID;
const QString defaultClientSecret;
}  // namespace

void CloudShareService::setPhase(Phase phase)
{
    phase_ = std::move(phase);
    emit phaseChanged(phase_);
    if (onPhaseChange) onPhaseChange();
}

void CloudShareService::setConnected(bool connected)
{
    publish(this, isConnected_, connected, &CloudShareService::isConnectedChanged);
}

bool CloudShareService::clientConfigured() const
{
    const QString& id = clientID.isEmpty() ? defaultClientID : clientID;
    if (id.isEmpty()) return false;
    const QString entered = clientSecret ? clientSecret() : QString();
    return !(entered.isEmpty() ? defaultClientSecret : entered).isEmpty();
}

void CloudShareService::share(const QList<QUrl>& files)
{
    if (!files.isEmpty()) lastURLs_ = files;
    // The upload runs in the Drive backend.
}

void CloudShareService::connect()
{
    // The browser sign-in runs in the Drive backend.
}

void CloudShareService::cancel() { setPhase(Phase::idle()); }

void CloudShareService::disconnect()
{
    cancel();
    // Removing the stored refresh token belongs to the Drive backend.
    setConnected(false);
}
