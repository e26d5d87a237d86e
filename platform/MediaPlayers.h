#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What one media player says it plays, read without trusting it.
struct MediaPlayerTrack {
    QString title;
    QString artist;  // several artists joined with ", "
    QString album;
    double duration = 0;  // seconds; 0 when the player gives none
    double position = 0;  // seconds
    QString status;       // "Playing", "Paused" or "Stopped"; empty when the player gives none
    QString artUrl;

    bool isStopped() const { return status.isEmpty() || status == QLatin1String("Stopped"); }
    friend bool operator==(const MediaPlayerTrack&, const MediaPlayerTrack&) = default;
};

// One player and its track, named by the source the island shows it as.
struct MediaPlayerReading {
    QString source;
    MediaPlayerTrack track;

    friend bool operator==(const MediaPlayerReading&, const MediaPlayerReading&) = default;
};

enum class MediaCommand { PlayPause, Next, Previous };

// The desktop's media players. While watched, `trackChanged` reports a player whose playback
// status or track changed, read afresh; `playerVanished` a player gone; `seeked` a jump.
class MediaPlayers : public QObject {
    Q_OBJECT
public:
    using PlayersRead = std::function<void(const QList<MediaPlayerReading>&)>;

    using QObject::QObject;
    ~MediaPlayers() override = default;

    virtual void watch() = 0;
    virtual void unwatch() = 0;
    // Every player's track, the streaming client first, then the others by bus name; empty when
    // none answers. The answer may come at once or on a later turn.
    virtual void readPlayers(PlayersRead done) = 0;
    // Sends `command` to the player shown as `source`; nothing when there is none.
    virtual void send(const QString& source, MediaCommand command) = 0;

    // The players on the session bus.
    static std::unique_ptr<MediaPlayers> create();

signals:
    void trackChanged(const MediaPlayerReading& reading);
    void playerVanished(const QString& source);
    void seeked(const QString& source);
};

// No players: nothing is read, commands go nowhere.
class UnavailableMediaPlayers final : public MediaPlayers {
public:
    using MediaPlayers::MediaPlayers;
    void watch() override {}
    void unwatch() override {}
    void readPlayers(PlayersRead done) override { done({}); }
    void send(const QString&, MediaCommand) override {}
};
