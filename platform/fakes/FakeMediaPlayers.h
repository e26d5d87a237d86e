#pragma once

#include "platform/MediaPlayers.h"

// Players the test plays: reads give `players` at once; commands are recorded; reports wait to be
// taken as the real players' do, each player's latest only.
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
    MediaPlayerChanges takeChanges() override
    {
        ++takes;
        return changes_.take();
    }
    void report(const MediaPlayerReading& reading)
    {
        if (watching && changes_.putTrack(reading.source, reading)) emit changesWaiting();
    }
    void vanish(const QString& source)
    {
        if (watching && changes_.putVanished(source)) emit changesWaiting();
    }

    bool watching = false;
    int reads = 0;
    int takes = 0;
    QList<MediaPlayerReading> players;
    QList<std::pair<QString, MediaCommand>> commands;

private:
    MediaPlayerChangeBox changes_;
};
