#pragma once

#include "platform/MediaPlayers.h"

#include <QDBusConnection>

#include <functional>

class QDBusMessage;
class QDBusServiceWatcher;

// The players' side of MprisPlayers (which says what it keeps to), on the thread it lives on:
// players that own a name under org.mpris.MediaPlayer2. on `bus`, listed when watching starts,
// then followed by their owner changes. What they tell goes into `changes`, and `tell` runs, on
// this thread, each time that box was empty. Reads answer on this thread too.
class MprisWatch final : public QObject {
    Q_OBJECT
public:
    using PlayersRead = MediaPlayers::PlayersRead;

    MprisWatch(const QDBusConnection& bus, MediaPlayerChangeBox& changes, std::function<void()> tell,
               QObject* parent = nullptr);
    ~MprisWatch() override;

    void watch();
    void unwatch();
    void readPlayers(PlayersRead done);
    void send(const QString& source, MediaCommand command);

    // The bus names of the players followed, sorted.
    QStringList playerNames() const;

    static constexpr int kMaxPlayers = 16;
    static constexpr int kCallTimeoutMs = 3000;

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seekedSignal(const QDBusMessage& message);

private:
    struct Player {
        QString owner;  // the unique name owning the player's name
        QString source;
        bool silent = false;  // its last read went unanswered: reading all players passes it over
    };
    using TrackRead = std::function<void(std::optional<MediaPlayerTrack>)>;
    // The read of a player's state in flight, with those waiting for it. A request or an
    // announcement meanwhile may come after the state read was given: it makes one more read.
    struct Read {
        QList<TrackRead> waiting;
        QList<TrackRead> next;  // for the read after this one
        bool again = false;     // the player announced a change meanwhile
    };
    void watchNames(bool on);
    void finishListing();
    // A player listed when watching starts is followed at once, one that appears on the next
    // turn; either when there is room, else once there is.
    enum class Arrival { listed, appeared };
    void admit(const QString& name, const QString& owner, Arrival arrival = Arrival::appeared);
    void addPlayer(const QString& name, const QString& owner);
    void removePlayer(const QString& name);
    void takeArrivals();
    // The bus passes on the signals of `owner` (one connection may own several players' names).
    void followOwner(const QString& owner, bool on);
    // The player's name owned by the sender of `message`; empty for anyone else.
    QString playerOf(const QDBusMessage& message) const;
    void readTrack(const QString& name, TrackRead done);
    void startRead(const QString& name);
    void reportChange(const QString& name);
    TrackRead changeReport(const QString& name);
    void gather(QList<PlayersRead> waiting);

    void told(bool boxWasEmpty);

    QDBusConnection bus_;
    MediaPlayerChangeBox& changes_;
    std::function<void()> tell_;
    QDBusServiceWatcher* nameWatcher_ = nullptr;  // the players' names, while watching
    bool watching_ = false;
    quint64 generation_ = 0;  // answers given after unwatch are dropped
    bool listed_ = false;     // the players on the bus when watching started are known
    QList<PlayersRead> waitingReads_;
    // Reading all players, one gathering at a time; those asking meanwhile get the one after.
    bool gathering_ = false;
    QList<PlayersRead> gatheringNext_;
    QHash<QString, Player> players_;
    QHash<QString, int> owners_;          // owners followed, with how many of their names are
    QHash<QString, QString> arrivals_;    // names that came this turn, with their owners
    QHash<QString, QString> waitingFor_;  // names beyond kMaxPlayers, with their owners
    bool arrivalsQueued_ = false;
    QHash<QString, Read> reads_;
};
