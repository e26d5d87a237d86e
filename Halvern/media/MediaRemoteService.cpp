#include "media/MediaRemoteService.h"

#include "foundation/Publish.h"
#include "media/NowPlayingMerge.h"

#include "foundation/Scheduler.h"
#include "media/ArtworkLookup.h"

#include <algorithm>
#include <utility>

namespace {

NowPlayingFields fieldsOf(const MediaPlayerTrack& track)
{
    return {track.title,    track.artist,   track.album,
            track.duration, track.position, track.status.compare(QLatin1String("Playing"), Qt::CaseInsensitive) == 0,
            track.artUrl};
}

}  // namespace

MediaRemoteService::MediaRemoteService(Scheduler& scheduler, MediaPlayers* players, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , noPlayers_(players ? nullptr : std::make_unique<UnavailableMediaPlayers>())
    , players_(players ? players : noPlayers_.get())
    , memoryRelease_(
          scheduler, [] { IdleRelease::returnFreeMemory(); }, kQuietBeforeRelease)
    , artwork_(new ArtworkLookup(
          scheduler, [this] { return state_.title; }, this))
{
    // The lookup reports covers it has decoded, for the title still current.
    connect(artwork_, &ArtworkLookup::found, this, &MediaRemoteService::storeArtwork);
}

MediaRemoteService::~MediaRemoteService() { stop(); }

void MediaRemoteService::fetchArtwork(const QString& title, const QString& artist, const QString& album,
                                      const QString& artURL)
{
    artwork_->fetch(title, artist, album, artURL);
}

void MediaRemoteService::storeArtwork(const QImage& cover)
{
    MediaState next = state_;
    next.artwork = cover;
    setState(next);
    emit changed(MediaChange{state_, false});
}

void MediaRemoteService::setArtworkSearchBaseURL(const QUrl& url) { artwork_->setSearchBaseURL(url); }

void MediaRemoteService::start()
{
    if (running_) return;
    running_ = true;
    connect(players_, &MediaPlayers::changesWaiting, this, &MediaRemoteService::changesWaiting);
    players_->watch();
    probe();
}

void MediaRemoteService::stop()
{
    if (!running_) return;
    running_ = false;
    disconnect(players_, nullptr, this, nullptr);
    players_->unwatch();
    reprobe_.cancel();
    take_.cancel();
    ++probeSequence_;
}

void MediaRemoteService::setState(const MediaState& state)
{
    publish(this, state_, state, &MediaRemoteService::stateChanged);
}

void MediaRemoteService::togglePlayback()
{
    players_->send(state_.sourceBundleIdentifier, MediaCommand::PlayPause);
    reprobe_ = scheduler_.after(0.35, [this] { probe(); });
}

void MediaRemoteService::nextTrack() { players_->send(state_.sourceBundleIdentifier, MediaCommand::Next); }

void MediaRemoteService::previousTrack() { players_->send(state_.sourceBundleIdentifier, MediaCommand::Previous); }

void MediaRemoteService::changesWaiting()
{
    if (take_.isActive()) return;
    const double wait = lastTake_ + kFrame - scheduler_.now();
    if (wait <= 0) {
        takeChanges();
        return;
    }
    take_ = scheduler_.after(wait, [this] { takeChanges(); });
}

void MediaRemoteService::takeChanges()
{
    if (!running_) return;
    lastTake_ = scheduler_.now();
    memoryRelease_.use();
    const MediaPlayerChanges changes = players_->takeChanges();
    // A report without a title says too little to show: the players are asked instead, once.
    bool ask = changes.vanished || changes.seeked;
    for (const MediaPlayerReading& reading : changes.tracks) {
        if (reading.track.title.isEmpty())
            ask = true;
        else
            apply(fieldsOf(reading.track), reading.source);
    }
    if (ask) probe();
}

void MediaRemoteService::probe()
{
    if (!running_ || probeDisabled_) return;
    const quint64 sequence = ++probeSequence_;
    players_->readPlayers([this, sequence](const QList<MediaPlayerReading>& readings) {
        if (sequence != probeSequence_ || !running_ || probeDisabled_) return;
        const auto answer = std::find_if(readings.cbegin(), readings.cend(),
                                         [](const MediaPlayerReading& r) { return !r.track.isStopped(); });
        if (answer == readings.cend() || (answer->track.title.isEmpty() && answer->track.artist.isEmpty())) {
            showPlaceholder();
            return;
        }
        apply(fieldsOf(answer->track), answer->source);
    });
}

void MediaRemoteService::apply(const NowPlayingFields& fields, const QString& source)
{
    const MediaState next = NowPlayingMerge::merged(fields, source, state_, scheduler_.clock().wallNow());
    const bool trackChanged = !next.isSameTrack(state_);
    setState(next);
    emit changed(MediaChange{state_, trackChanged});
    if (trackChanged || state_.artwork.isNull()) coverPutOff_ = fields.artworkUrl;
    lookUpCoverWhenShown();
}

void MediaRemoteService::showCovers()
{
    coversShown_ = true;
    lookUpCoverWhenShown();
}

void MediaRemoteService::lookUpCoverWhenShown()
{
    if (!coverPutOff_ || !(coversShown_ || state_.isPlaying())) return;
    fetchArtwork(state_.title, state_.artist, state_.album, *std::exchange(coverPutOff_, std::nullopt));
}

void MediaRemoteService::showPlaceholder()
{
    coverPutOff_.reset();
    if (!(state_ == MediaState::placeholder())) setState(MediaState::placeholder());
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
    emit changed(MediaChange{state_, !sameTrack});
    if (!sameTrack || state_.artwork.isNull()) fetchArtwork(sample.title, sample.artist, sample.album, {});
}

void MediaRemoteService::endPreview()
{
    probeDisabled_ = false;
    setState(MediaState::placeholder());
    probe();
}
