#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

// What is playing, as last read from a player. A new value is made on every update; the
// position is extrapolated from `elapsed` at `updatedAt`.
struct MediaState {
    QString title;
    QString artist;
    QString album;
    double duration = 0;             // seconds; 0 when the player gives none
    double elapsed = 0;              // seconds, at `updatedAt`
    double playbackRate = 0;         // 1 while playing, 0 otherwise
    QImage artwork;                  // the cover as shown (ArtworkLookup::decodeCover); null: none
    QString sourceBundleIdentifier;  // the player the value came from
    QDateTime updatedAt;             // when `elapsed` was true

    // "Nothing Playing": what shows while no player has a track. Always the same value, so
    // a state assigned from it compares equal to it.
    static const MediaState& placeholder();

    bool isPlaying() const { return playbackRate > 0; }
    // The position at `now`: never negative, and not capped at the duration (a position
    // that runs past the end keeps growing until the next update replaces the value).
    double currentElapsed(const QDateTime& now) const;
    // What is left at `now`, never negative.
    double remaining(const QDateTime& now) const;
    // The same track: equal title and artist, compared exactly.
    bool isSameTrack(const MediaState& other) const { return title == other.title && artist == other.artist; }

    bool operator==(const MediaState&) const = default;
};

// What the now-playing service reports with each new state.
struct MediaChange {
    MediaState state;
    bool trackChanged = false;  // the title or the artist differ from the previous state

    bool operator==(const MediaChange&) const = default;
};
