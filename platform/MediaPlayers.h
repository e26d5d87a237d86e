#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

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
    QString artUrl = {};  // empty when the player gives none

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

// What the players told since it was last taken: the latest track of each player whose playback
// status or track changed (read afresh, one a player however often it changed, the one that
// changed last at the end), and whether a player went away or jumped.
struct MediaPlayerChanges {
    QList<MediaPlayerReading> tracks;
    bool vanished = false;
    bool seeked = false;

    bool isEmpty() const { return tracks.isEmpty() && !vanished && !seeked; }
};

// The changes waiting to be taken, filled on one thread and taken on another: each player's
// latest track only, so that what waits is bounded by the players, not by how often they speak.
class MediaPlayerChangeBox {
public:
    // Each returns whether the box was empty: whoever fills it then says that changes wait.
    bool putTrack(const QString& player, const MediaPlayerReading& reading);
    // A player gone: its waiting track goes with it.
    bool putVanished(const QString& player);
    bool putSeeked();
    MediaPlayerChanges take();

private:
    bool wasEmpty() const { return order_.isEmpty() && !vanished_ && !seeked_; }

    QMutex mutex_;
    QHash<QString, MediaPlayerReading> tracks_;
    QStringList order_;  // the players with a waiting track, the one that changed last at the end
    bool vanished_ = false;
    bool seeked_ = false;
};

// The desktop's media players. While watched, what they tell waits to be taken: `changesWaiting`
// says once that something waits, and takeChanges() hands it over (MediaPlayerChanges), so that
// however fast the players speak, the taker chooses how often it looks.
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
    // What waits, emptied.
    virtual MediaPlayerChanges takeChanges() = 0;

    // The players on the session bus.
    static std::unique_ptr<MediaPlayers> create();

signals:
    // Something waits to be taken; said again only after a take.
    void changesWaiting();
};

// No players: nothing is read, commands go nowhere.
class UnavailableMediaPlayers final : public MediaPlayers {
public:
    using MediaPlayers::MediaPlayers;
    void watch() override {}
    void unwatch() override {}
    void readPlayers(PlayersRead done) override { done({}); }
    void send(const QString&, MediaCommand) override {}
    MediaPlayerChanges takeChanges() override { return {}; }
};
