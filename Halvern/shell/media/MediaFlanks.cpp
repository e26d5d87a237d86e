#include "shell/media/MediaFlanks.h"

#include "media/MediaRemoteService.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/ArtworkView.h"
#include "shell/kit/EqualiserBars.h"

namespace {

constexpr double kCompactArtwork = 22;
constexpr double kPeekArtwork = 25;

}  // namespace

CompactMediaIslandView::CompactMediaIslandView(const MediaRemoteService& media, Scheduler& scheduler,
                                               FlankLedger& flanks, double notchGapWidth, QWidget* parent)
    : QWidget(parent)
{
    auto* artwork = new ArtworkView(media.state().artwork, kCompactArtwork);
    auto* bars = new EqualiserBars(scheduler, media.state().isPlaying());
    flanks_ =
        new CompactFlanks(flanks, FlankKey::accessory(CompactAccessory::media), notchGapWidth, artwork, bars, this);
    connect(&media, &MediaRemoteService::stateChanged, this, [artwork, bars](const MediaState& state) {
        artwork->setImage(state.artwork);
        bars->setActive(state.isPlaying());
    });
}

void CompactMediaIslandView::resizeEvent(QResizeEvent*) { flanks_->setGeometry(rect()); }

PeekSides mediaPeekSides(MediaRemoteService& media, Scheduler& scheduler)
{
    media.showCovers();
    auto* artwork = new ArtworkView(media.state().artwork, kPeekArtwork);
    auto* bars = new EqualiserBars(scheduler, media.state().isPlaying());
    QObject::connect(&media, &MediaRemoteService::stateChanged, bars,
                     [bars](const MediaState& state) { bars->setActive(state.isPlaying()); });
    return {artwork, bars};
}
