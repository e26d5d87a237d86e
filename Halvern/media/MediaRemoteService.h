#pragma once

#include "foundation/IdleRelease.h"
#include "foundation/Scheduler.h"
#include "media/MediaState.h"
#include "platform/MediaPlayers.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ArtworkLookup;
class Scheduler;
class QUrl;
struct NowPlayingFields;

// The island's one source of now-playing information and its transport commands. While
// started it follows the desktop's players: what they report is taken at most once a frame
// (kFrame), each player's latest report only, and merged then, the player that reported last
// merged last; the players are asked afresh (the probe) at start, after a report without a
// title, shortly after play/pause, when a player goes away or jumps, and when a preview ends.
// Nothing polls. A while after the players' last report (kQuietBeforeRelease) the memory a
// burst of them used goes back to the system.
class MediaRemoteService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(MediaState state READ state NOTIFY stateChanged)

public:
    static constexpr double kFrame = 1.0 / 60;
    static constexpr double kQuietBeforeRelease = 5;

    // Without `players` no player is ever found.
    explicit MediaRemoteService(Scheduler& scheduler, MediaPlayers* players = nullptr, QObject* parent = nullptr);
    ~MediaRemoteService() override;

    // Follows the players and probes once; a second start does nothing.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    MediaState state() const { return state_; }
    // Publishes on every assignment, an equal value included.
    void setState(const MediaState& state);

    // Transport commands for the player the current state came from. Play/pause probes
    // 0.35 s later, when the player has moved.
    void togglePlayback();
    void nextTrack();
    void previousTrack();

    // Asks every player and takes the first that is not stopped (the streaming client first);
    // none: the placeholder, published only when the state is not already it.
    void probe();

    // The demo tour's sample track: probing pauses and the sample shows as playing.
    void injectPreviewNowPlaying();
    // Ends the demo preview: probing resumes and the placeholder shows until the next probe.
    void endPreview();
    bool probeDisabled() const { return probeDisabled_; }
    void setProbeDisabled(bool disabled) { probeDisabled_ = disabled; }

    // Looks up the cover of a track that changed or has none: the player's art URL when it
    // gave one, else the music catalogue. The answer lands in `state().artwork`.
    void fetchArtwork(const QString& title, const QString& artist, const QString& album, const QString& artURL);
    // A view that shows the cover of a paused track (the card, a peek, the settings) asks for it:
    // from then on every track's cover is looked up, paused or playing. Until then only a playing
    // track's is, the one the resting island shows: a lookup on the web loads the TLS libraries
    // for the rest of the run, which an island resting beside a paused player has no use for.
    void showCovers();
    void setArtworkSearchBaseURL(const QUrl& url);

signals:
    void stateChanged(const MediaState& state);
    // After every merge of a new state.
    void changed(const MediaChange& change);

private:
    void changesWaiting();
    void takeChanges();
    void apply(const NowPlayingFields& fields, const QString& source);
    void showPlaceholder();
    void storeArtwork(const QImage& cover);
    // Looks up the cover put off for the current track, once it is to be shown.
    void lookUpCoverWhenShown();

    Scheduler& scheduler_;
    std::unique_ptr<MediaPlayers> noPlayers_;
    MediaPlayers* players_;
    TaskHandle reprobe_;
    TaskHandle take_;
    double lastTake_ = -kFrame;
    IdleRelease memoryRelease_;
    quint64 probeSequence_ = 0;  // only the latest probe's answer is taken
    bool running_ = false;
    bool probeDisabled_ = false;
    MediaState state_ = MediaState::placeholder();
    ArtworkLookup* artwork_;
    bool coversShown_ = false;
    // The player's art URL of the current track while its cover is put off.
    std::optional<QString> coverPutOff_;
};
