#pragma once

#include "platform/MediaPlayers.h"

#include <QDBusConnection>

class QDBusMessage;
class QDBusServiceWatcher;

// Players that own a name under org.mpris.MediaPlayer2. on `bus`: listed when watching starts,
// then followed by their owner changes. Their signals are taken from the unique name owning the
// player only; asking them never starts one.
class MprisPlayers final : public MediaPlayers {
    Q_OBJECT
public:
    explicit MprisPlayers(const QDBusConnection& bus, QObject* parent = nullptr);
    ~MprisPlayers() override;

    void watch() override;
    void unwatch() override;
    void readPlayers(PlayersRead done) override;
    void send(const QString& source, MediaCommand command) override;

    // The bus names of the players followed, sorted.
    QStringList playerNames() const;

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seekedSignal(const QDBusMessage& message);

private:
    struct Player {
        QString owner;  // the unique name owning the player's name
        QString source;
    };
    void connectSignals(bool on);
    void finishListing();
    void addPlayer(const QString& name, const QString& owner);
    // The player's name owned by the sender of `message`; empty for anyone else.
    QString playerOf(const QDBusMessage& message) const;
    void readTrack(const QString& name, std::function<void(std::optional<MediaPlayerTrack>)> done);

    QDBusConnection bus_;
    QDBusServiceWatcher* nameWatcher_ = nullptr;  // the players' names, while watching
    bool watching_ = false;
    quint64 generation_ = 0;  // answers given after unwatch are dropped
    bool listed_ = false;     // the players on the bus when watching started are known
    QList<PlayersRead> waitingReads_;
    QHash<QString, Player> players_;
};
