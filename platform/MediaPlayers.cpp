#include "platform/MediaPlayers.h"

#include <QMutexLocker>

#include <utility>

bool MediaPlayerChangeBox::putTrack(const QString& player, const MediaPlayerReading& reading)
{
    const QMutexLocker lock(&mutex_);
    const bool empty = wasEmpty();
    tracks_.insert(player, reading);
    order_.removeOne(player);
    order_.append(player);
    return empty;
}

bool MediaPlayerChangeBox::putVanished(const QString& player)
{
    const QMutexLocker lock(&mutex_);
    const bool empty = wasEmpty();
    tracks_.remove(player);
    order_.removeOne(player);
    vanished_ = true;
    return empty;
}

bool MediaPlayerChangeBox::putSeeked()
{
    const QMutexLocker lock(&mutex_);
    const bool empty = wasEmpty();
    seeked_ = true;
    return empty;
}

MediaPlayerChanges MediaPlayerChangeBox::take()
{
    const QMutexLocker lock(&mutex_);
    MediaPlayerChanges changes;
    for (const QString& player : std::as_const(order_)) changes.tracks.append(tracks_.value(player));
    changes.vanished = std::exchange(vanished_, false);
    changes.seeked = std::exchange(seeked_, false);
    tracks_.clear();
    order_.clear();
    return changes;
}
