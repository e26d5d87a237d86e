#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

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

namespace MprisRecord {
// Texts longer than this are cut: a player's name for a track is no document.
inline constexpr qsizetype kMaxText = 512;
// The track in the properties of a player's org.mpris.MediaPlayer2.Player (GetAll's answer).
// Each field is checked on its own: one of the wrong type is left empty, texts are cut and lose
// their control characters, negative or non-finite times count as none.
MediaPlayerTrack read(const QVariantMap& properties);
// The source shown for the player at bus name `name`: its desktop entry when it gives one, else
// the name's last part; the one well-known streaming client by its usual identifier.
QString source(const QString& name, const QString& desktopEntry);
}  // namespace MprisRecord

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
