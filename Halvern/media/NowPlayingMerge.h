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

namespace NowPlayingMerge {
// The fields of a player notification's user info; none when it has no title (the caller then
// asks the players instead). Each value comes from the first of its keys that yields one: texts
// only from strings, numbers from numbers or decimal strings. A duration above 10000 is taken
// as milliseconds.
std::optional<NowPlayingFields> fromUserInfo(const QVariantMap& userInfo);

// The state that follows `current` once `fields` arrive from `source` at `now`: a new value whose
// cover survives only when title and artist are unchanged.
MediaState merged(const NowPlayingFields& fields, const QString& source, const MediaState& current,
                  const QDateTime& now);
}  // namespace NowPlayingMerge
