// The transfers that dropped files feed: AirDrop, the share link, the tray.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "tray/TrayStore.h"

using island::IslandActivity;
using island::IslandPresentation;

namespace {

// A sending AirDrop peek that hears nothing more gives up after this.
constexpr double kAirDropSendingTimeout = 45.0;

QString airDropTitle(const AirDropPhase& phase)
{
    switch (phase.kind) {
    case AirDropPhase::Kind::completed: return QStringLiteral("Send Complete");
    case AirDropPhase::Kind::failed: return QStringLiteral("Send Failed");
    default: return QStringLiteral("Send to device");
    }
}

QString airDropSubtitle(const AirDropSnapshot& snapshot, bool choosing)
{
    const auto items = [&snapshot] {
        if (snapshot.files.size() == 1) return snapshot.files.first().fileName();
        return QString::number(snapshot.files.size()) + QStringLiteral(" items");
    };
    switch (snapshot.phase.kind) {
    case AirDropPhase::Kind::idle: return {};
    case AirDropPhase::Kind::sending: return choosing ? QStringLiteral("Choose a device") : items();
    case AirDropPhase::Kind::completed: return QStringLiteral("Sent ") + items();
    case AirDropPhase::Kind::failed: return snapshot.phase.message;
    }
    return {};
}

SendPhase sendPhase(const AirDropPhase& phase)
{
    switch (phase.kind) {
    case AirDropPhase::Kind::completed: return SendPhase::completed;
    case AirDropPhase::Kind::failed: return SendPhase::failed;
    case AirDropPhase::Kind::idle:
    case AirDropPhase::Kind::sending: break;
    }
    return SendPhase::sending;
}

}  // namespace

void AppModel::airDropTrayItem(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || !lockAllows(IslandActivity::airdrop)) return;
    expandPinned(IslandActivity::airdrop, true);
    services_.airDrop().send(urls);
}

void AppModel::revealAirDropFiles() { revealFiles(services_.airDrop().files()); }

void AppModel::revealFiles(const QList<QUrl>& files)
{
    const QList<QUrl> existing = FileDropController::existingLocalFiles(files);
    if (existing.isEmpty()) return;
    if (platform_.desktop) platform_.desktop->revealFiles(existing);
}

void AppModel::showAirDropHUD(const AirDropSnapshot& snapshot)
{
    if (snapshot.phase.isIdle() || isPinnedOpen_) return;
    dismissTask_.cancel();
    const bool choosing = snapshot.phase.isSending() && services_.airDrop().isChoosing();
    // Outside the arbitration: the transfer's peek replaces whatever peek is on screen.
    setTransientActivity(TransientActivity{
        IslandActivity::airdrop, airDropTitle(snapshot.phase), airDropSubtitle(snapshot, choosing), std::nullopt,
        QStringLiteral("dot.radiowaves.left.and.right"), 0, false, std::nullopt, sendPhase(snapshot.phase), choosing});
    setPresentation(IslandPresentation::peek(IslandActivity::airdrop));

    if (snapshot.phase.isSending()) {
        // A transfer that reports nothing more for this long is given up.
        dismissTask_ = scheduler_.after(kAirDropSendingTimeout, [this] {
            if (isPinnedOpen_) return;
            services_.airDrop().reset();
            endPeek();
        });
        return;
    }
    Haptics::tick();
    dismissTask_ = scheduler_.after(settings_.activityDuration(), [this] {
        if (!isPinnedOpen_) endPeek();
    });
}

void AppModel::handleCloudSharePhaseChange()
{
    const CloudShareService::Phase& phase = services_.cloudShare().phase();
    if (phase != lastCloudSharePhase_) {
        if (phase.kind == CloudShareService::Phase::Kind::completed) playCue(SoundEffects::Cue::uploadComplete);
        if (phase.kind == CloudShareService::Phase::Kind::failed) playCue(SoundEffects::Cue::uploadError);
        lastCloudSharePhase_ = phase;
    }
    // The compact island shows the upload ring while uploading.
    refreshCompactAccessory();
}

void AppModel::wireDrops()
{
    drops_.destinations = {
        .airDrop = [this](const QList<QUrl>& files) { services_.airDrop().send(files); },
        .link = [this](const QList<QUrl>& files) { services_.cloudShare().share(files); },
        .tray = [this](const QList<QUrl>& files) { services_.shelf().addFiles(files); },
    };
}
