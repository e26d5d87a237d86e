#pragma once

#include "platform/MediaPlayers.h"
#include "platform/linux/MprisWatch.h"

#include <QDBusConnection>
#include <QThread>

// Players that own a name under org.mpris.MediaPlayer2. on `bus`, followed on a thread of their
// own (MprisWatch): their signals, the reads of their state and what those cost never reach the
// thread that owns this object, which takes only what waits (each player's latest track) when
// it chooses. Their signals are taken from the unique name owning the player only, and the bus
// is asked for those only: what others send in a player's place never reaches this process.
// Asking them never starts one. A storm of players stays bounded: names that come and go within
// one turn cost nothing, at most kMaxPlayers are followed (the others wait for a place), each
// player has one read of its state in flight at a time (announcements meanwhile make one more
// read after it), and a player gets kCallTimeoutMs to answer.
class MprisPlayers final : public MediaPlayers {
    Q_OBJECT
public:
    explicit MprisPlayers(const QDBusConnection& bus, QObject* parent = nullptr);
    ~MprisPlayers() override;

    void watch() override;
    void unwatch() override;
    // The answer comes on this object's thread.
    void readPlayers(PlayersRead done) override;
    void send(const QString& source, MediaCommand command) override;
    MediaPlayerChanges takeChanges() override;

    // The bus names of the players followed, sorted; waits for the players' thread.
    QStringList playerNames() const;

    static constexpr int kMaxPlayers = MprisWatch::kMaxPlayers;
    static constexpr int kCallTimeoutMs = MprisWatch::kCallTimeoutMs;

private:
    MediaPlayerChangeBox changes_;
    QThread thread_;
    MprisWatch* watch_;
};
