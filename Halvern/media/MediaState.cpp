#include "media/MediaState.h"

#include <algorithm>

const MediaState& MediaState::placeholder()
{
    static const MediaState placeholder = [] {
        MediaState state;
        state.title = QStringLiteral("Nothing Playing");
        state.artist = QStringLiteral("Start audio in a music player, Spotify, or a browser");
        state.updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        return state;
    }();
    return placeholder;
}

double MediaState::currentElapsed(const QDateTime& now) const
{
    double position = elapsed;
    if (isPlaying()) position += updatedAt.msecsTo(now) / 1000.0 * playbackRate;
    return std::min(std::max(duration, position), std::max(position, 0.0));
}

double MediaState::remaining(const QDateTime& now) const { return std::max(0.0, duration - currentElapsed(now)); }
