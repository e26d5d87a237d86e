#include "media/MediaRemoteService.h"
#include "foundation/Publish.h"

#include "foundation/Scheduler.h"
#include "media/ArtworkLookup.h"

MediaRemoteService::MediaRemoteService(Scheduler& scheduler, ChangeHandler onChange, QObject* parent)
    : QObject(parent)
    , onChange(std::move(onChange))
    , scheduler_(scheduler)
    , artwork_(new ArtworkLookup(scheduler, [this] { return state_.title; }, this))
{
    connect(artwork_, &ArtworkLookup::found, this, &MediaRemoteService::updateArtwork);
}

MediaRemoteService::~MediaRemoteService() = default;

void MediaRemoteService::fetchArtwork(const QString& title, const QString& artist, const QString& album,
                                      const QString& artURL)
{
    artwork_->fetch(title, artist, album, artURL);
}

void MediaRemoteService::updateArtwork(const QByteArray& image)
{
    if (!ArtworkLookup::decodesAsImage(image)) return;
    MediaState next = state_;
    next.artwork = image;
    setState(next);
    if (onChange) onChange({state_, false});
}

void MediaRemoteService::setArtworkSearchBaseURL(const QUrl& url) { artwork_->setSearchBaseURL(url); }

void MediaRemoteService::start() { running_ = true; }

void MediaRemoteService::stop() { running_ = false; }

void MediaRemoteService::setState(const MediaState& state)
{
    publish(this, state_, state, &MediaRemoteService::stateChanged);
}

void MediaRemoteService::injectPreviewNowPlaying()
{
    probeDisabled_ = true;
    MediaState sample;
    sample.title = QStringLiteral("Clair de lune");
    sample.artist = QStringLiteral("Claude Debussy");
    sample.album = QStringLiteral("Suite bergamasque");
    sample.duration = 200;
    sample.elapsed = 42;
    sample.playbackRate = 1;
    sample.sourceBundleIdentifier = QStringLiteral("com.apple.Music");
    sample.updatedAt = scheduler_.clock().wallNow();
    const bool sameTrack = sample.isSameTrack(state_);
    if (sameTrack) sample.artwork = state_.artwork;
    setState(sample);
    if (onChange) onChange({state_, !sameTrack});
    // Fetching the sample's cover belongs to the artwork lookup, which is not built yet.
}

void MediaRemoteService::endPreview()
{
    probeDisabled_ = false;
    setState(MediaState::placeholder());
    // The probe that follows belongs to the player backend, which is not built yet.
}
