#pragma once

#include "platform/MediaPlayers.h"

// Players the test plays: reads give `players` at once; commands are recorded.
class FakeMediaPlayers final : public MediaPlayers {
public:
    using MediaPlayers::MediaPlayers;
    void watch() override { watching = true; }
    void unwatch() override { watching = false; }
    void readPlayers(PlayersRead done) override
    {
        ++reads;
        done(players);
    }
    void send(const QString& source, MediaCommand command) override { commands.append({source, command}); }
    void report(const MediaPlayerReading& reading)
    {
        if (watching) emit trackChanged(reading);
    }

    bool watching = false;
    int reads = 0;
    QList<MediaPlayerReading> players;
    QList<std::pair<QString, MediaCommand>> commands;
};
