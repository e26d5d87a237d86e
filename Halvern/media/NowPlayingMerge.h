#pragma once

#include "media/MediaState.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// What one player report says, before it becomes a MediaState.
struct NowPlayingFields {
    QString title;
    QString artist;
    QString album;
    double duration = 0;  // seconds
    double position = 0;  // seconds
    bool playing = false;
    QString artworkUrl;

    friend bool operator==(const NowPlayingFields&, const NowPlayingFields&) = default;
};

// What one probe line says: a line of fields apart by U+001F, as the player probe prints it
// (bundle identifier, title, artist, album, duration s, position s, "true" while playing, and
// optionally the cover's URL).
struct ProbeLine {
    enum class Kind {
        ignored,         // too few fields: the state stays as it is
        nothingPlaying,  // no player has a track: the placeholder
        track,
    };
    Kind kind = Kind::ignored;
    QString source;  // the player's bundle identifier, for a track
    NowPlayingFields fields;

    friend bool operator==(const ProbeLine&, const ProbeLine&) = default;
};

namespace NowPlayingMerge {
// The fields of a player notification's user info; none when it has no title (the caller then
// asks the players instead). Each value comes from the first of its keys that yields one: texts
// only from strings, numbers from numbers or decimal strings. A duration above 10000 is taken
// as milliseconds.
std::optional<NowPlayingFields> fromUserInfo(const QVariantMap& userInfo);

// The probe's line, trimmed as it was printed: empty, or without title and artist, says nothing
// plays; fewer than seven fields say nothing at all. Times are plain decimal numbers with a
// point (no millisecond rule here); what does not read as one counts as 0.
ProbeLine fromProbeLine(const QString& line);

// The state that follows `current` once `fields` arrive from `source` at `now`: a new value whose
// cover survives only when title and artist are unchanged.
MediaState merged(const NowPlayingFields& fields, const QString& source, const MediaState& current,
                  const QDateTime& now);
}  // namespace NowPlayingMerge
