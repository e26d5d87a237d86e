#include "platform/linux/MprisPlayers.h"

#include "platform/linux/MprisWatch.h"

#include <QPointer>

std::unique_ptr<MediaPlayers> MediaPlayers::create()
{
    return std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
}

MprisPlayers::MprisPlayers(const QDBusConnection& bus, QObject* parent)
    : MediaPlayers(parent)
    , watch_(new MprisWatch(bus, changes_, [this] {
        // On the players' thread; the signal reaches this object's thread as an event of its own.
        QMetaObject::invokeMethod(this, &MediaPlayers::changesWaiting, Qt::QueuedConnection);
    }))
{
    thread_.setObjectName(QStringLiteral("media-players"));
    watch_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, watch_, &QObject::deleteLater);
    thread_.start();
}

MprisPlayers::~MprisPlayers()
{
    // The watch ends on its own thread, before anything it tells could reach a gone object.
    thread_.quit();
    thread_.wait();
}

void MprisPlayers::watch()
{
    QMetaObject::invokeMethod(watch_, [watch = watch_] { watch->watch(); });
}

void MprisPlayers::unwatch()
{
    QMetaObject::invokeMethod(watch_, [watch = watch_] { watch->unwatch(); });
}

void MprisPlayers::readPlayers(PlayersRead done)
{
    QMetaObject::invokeMethod(watch_, [this, watch = watch_, done = std::move(done)] {
        watch->readPlayers([this, done](const QList<MediaPlayerReading>& readings) {
            QMetaObject::invokeMethod(
                this, [done, readings] { done(readings); }, Qt::QueuedConnection);
        });
    });
}

void MprisPlayers::send(const QString& source, MediaCommand command)
{
    QMetaObject::invokeMethod(watch_, [watch = watch_, source, command] { watch->send(source, command); });
}

MediaPlayerChanges MprisPlayers::takeChanges() { return changes_.take(); }

QStringList MprisPlayers::playerNames() const
{
    QStringList names;
    QMetaObject::invokeMethod(
        watch_, [&names, watch = watch_] { names = watch->playerNames(); }, Qt::BlockingQueuedConnection);
    return names;
}
