#pragma once

#include "media/MediaState.h"

#include <QObject>

#include <functional>

class ArtworkLookup;
class Scheduler;
class QUrl;

// The island's one source of now-playing information and its transport commands. The
// player backend is not built yet: `state` stays the placeholder until a backend (or a
// test) publishes a new one.
class MediaRemoteService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(MediaState state READ state NOTIFY stateChanged)

public:
    using ChangeHandler = std::function<void(const MediaChange&)>;

    MediaRemoteService(Scheduler& scheduler, ChangeHandler onChange, QObject* parent = nullptr);
    ~MediaRemoteService() override;

    // Called after every merge of a new state; given at creation.
    const ChangeHandler onChange;

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    MediaState state() const { return state_; }
    // Publishes on every assignment, an equal value included.
    void setState(const MediaState& state);

    // Transport commands for the current player; no player is reachable yet.
    void togglePlayback() {}
    void nextTrack() {}
    void previousTrack() {}

    // The demo tour's sample track: probing pauses and the sample shows as playing.
    void injectPreviewNowPlaying();
    // Ends the demo preview: probing resumes and the placeholder shows until the next probe.
    void endPreview();
    bool probeDisabled() const { return probeDisabled_; }
    void setProbeDisabled(bool disabled) { probeDisabled_ = disabled; }

    // Looks up the cover of a track that changed or has none: the player's art URL when it
    // gave one, else the music catalogue. The answer lands in `state().artwork`.
    void fetchArtwork(const QString& title, const QString& artist, const QString& album, const QString& artURL);
    // Stores encoded image bytes as the current state's cover; bytes that do not decode are
    // ignored. Titles are compared by the lookup, not here.
    void updateArtwork(const QByteArray& image);
    void setArtworkSearchBaseURL(const QUrl& url);
    ArtworkLookup& artwork() const { return *artwork_; }

signals:
    void stateChanged(const MediaState& state);

private:
    Scheduler& scheduler_;
    bool running_ = false;
    bool probeDisabled_ = false;
    MediaState state_ = MediaState::placeholder();
    ArtworkLookup* artwork_;
};
