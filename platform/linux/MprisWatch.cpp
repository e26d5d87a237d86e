#include "platform/linux/MprisWatch.h"

#include "platform/MprisRecord.h"
#include "platform/linux/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

#include <algorithm>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcMediaPlayers, "com.ardwent.halvern.mediaplayers")

namespace {

constexpr auto kPath = "/org/mpris/MediaPlayer2";
constexpr auto kRoot = "org.mpris.MediaPlayer2";
constexpr auto kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kDBus = "org.freedesktop.DBus";

// Whether an announcement's changed properties (a{sv}) name one that `wanted` takes. Only the
// names are read, the values passed over: a player may send megabytes of metadata with each
// announcement, which the read of its state that follows takes within bounds.
template <typename Wanted>
bool announcesAny(const QVariant& changed, Wanted wanted)
{
    if (changed.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const auto map = changed.value<QDBusArgument>();
    if (map.currentSignature() != QLatin1String("a{sv}")) return false;
    bool found = false;
    map.beginMap();
    while (!found && !map.atEnd()) {
        QString key;
        map.beginMapEntry();
        map >> key;
        map.endMapEntry();
        found = wanted(key);
    }
    map.endMap();
    return found;
}

}  // namespace

MprisWatch::MprisWatch(const QDBusConnection& bus, MediaPlayerChangeBox& changes, std::function<void()> tell,
                       QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , changes_(changes)
    , tell_(std::move(tell))
{
}

void MprisWatch::told(bool boxWasEmpty)
{
    if (boxWasEmpty && tell_) tell_();
}

MprisWatch::~MprisWatch() { unwatch(); }

void MprisWatch::watch()
{
    if (watching_) return;
    if (!bus_.isConnected()) {
        qCInfo(lcMediaPlayers) << "no session bus: media players are not followed";
        return;
    }
    watching_ = true;
    watchNames(true);
    const quint64 generation = generation_;
    dbus::callWithoutStarting(
        bus_, this, QDBusMessage::createMethodCall(kDBus, "/org/freedesktop/DBus", kDBus, "ListNames"),
        [this, generation](const QDBusMessage& reply) {
            if (generation != generation_) return;
            QStringList names;
            if (reply.signature() == QLatin1String("as")) {
                for (const QString& name : reply.arguments().at(0).toStringList())
                    if (name.startsWith(QLatin1String(MprisRecord::kNamePrefix))) names.append(name);
            }
            auto left = std::make_shared<qsizetype>(names.size());
            if (names.isEmpty()) finishListing();
            for (const QString& name : names) {
                QDBusMessage ask =
                    QDBusMessage::createMethodCall(kDBus, "/org/freedesktop/DBus", kDBus, "GetNameOwner");
                ask << name;
                dbus::callWithoutStarting(bus_, this, ask, [this, generation, name, left](const QDBusMessage& owner) {
                    if (generation != generation_) return;
                    if (owner.signature() == QLatin1String("s") && !players_.contains(name))
                        admit(name, owner.arguments().at(0).toString(), Arrival::listed);
                    if (--*left == 0) finishListing();
                });
            }
        });
}

void MprisWatch::finishListing()
{
    listed_ = true;
    const QList<PlayersRead> waiting = std::exchange(waitingReads_, {});
    for (const PlayersRead& done : waiting) readPlayers(done);
}

void MprisWatch::unwatch()
{
    if (!watching_) return;
    watching_ = false;
    watchNames(false);
    ++generation_;
    for (auto it = owners_.constBegin(); it != owners_.constEnd(); ++it) followOwner(it.key(), false);
    owners_.clear();
    players_.clear();
    changes_.take();
    arrivals_.clear();
    waitingFor_.clear();
    reads_.clear();
    listed_ = false;
    gathering_ = false;
    QList<PlayersRead> waiting = std::exchange(waitingReads_, {});
    waiting += std::exchange(gatheringNext_, {});
    for (const PlayersRead& done : waiting) done({});
}

void MprisWatch::watchNames(bool on)
{
    // The players' names only: the bus does not wake us for every other program coming and going.
    delete nameWatcher_;
    nameWatcher_ = nullptr;
    if (!on) return;
    nameWatcher_ = new QDBusServiceWatcher(QStringLiteral("org.mpris.MediaPlayer2*"), bus_,
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(nameWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &MprisWatch::nameOwnerChanged);
}

void MprisWatch::followOwner(const QString& owner, bool on)
{
    using Member = bool (QDBusConnection::*)(const QString&, const QString&, const QString&, const QString&, QObject*,
                                             const char*);
    const Member member = on ? Member(&QDBusConnection::connect) : Member(&QDBusConnection::disconnect);
    // A unique name: the bus is asked for its signals alone, and no owner needs looking up.
    (bus_.*member)(owner, kPath, kProperties, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
    (bus_.*member)(owner, kPath, kPlayer, "Seeked", this, SLOT(seekedSignal(QDBusMessage)));
}

void MprisWatch::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(QLatin1String(MprisRecord::kNamePrefix))) return;
    arrivals_.remove(name);
    waitingFor_.remove(name);
    if (players_.contains(name)) removePlayer(name);
    if (!newOwner.isEmpty()) admit(name, newOwner);
    // A place freed: a waiting name takes it.
    if (players_.size() + arrivals_.size() < kMaxPlayers && !waitingFor_.isEmpty()) {
        const auto next = waitingFor_.constBegin();
        const QString waitingName = next.key();
        const QString waitingOwner = next.value();
        waitingFor_.erase(next);
        admit(waitingName, waitingOwner);
    }
}

void MprisWatch::admit(const QString& name, const QString& owner, Arrival arrival)
{
    if (players_.size() + arrivals_.size() >= kMaxPlayers) {
        // Names beyond the limit are remembered, up to a bound, to take a place that frees.
        if (waitingFor_.size() < 16 * kMaxPlayers) waitingFor_.insert(name, owner);
        return;
    }
    if (arrival == Arrival::listed) {
        addPlayer(name, owner);
        return;
    }
    // Taken on the next turn, so that a name that comes and goes within a burst costs nothing.
    arrivals_.insert(name, owner);
    if (arrivalsQueued_) return;
    arrivalsQueued_ = true;
    QMetaObject::invokeMethod(this, &MprisWatch::takeArrivals, Qt::QueuedConnection);
}

void MprisWatch::takeArrivals()
{
    arrivalsQueued_ = false;
    const QHash<QString, QString> arrivals = std::exchange(arrivals_, {});
    for (auto it = arrivals.constBegin(); it != arrivals.constEnd(); ++it) addPlayer(it.key(), it.value());
}

void MprisWatch::addPlayer(const QString& name, const QString& owner)
{
    if (!watching_) return;
    players_.insert(name, {owner, MprisRecord::source(name, QString())});
    if (owners_[owner]++ == 0) followOwner(owner, true);
    QDBusMessage ask = QDBusMessage::createMethodCall(name, kPath, kProperties, "Get");
    ask << QString::fromLatin1(kRoot) << QStringLiteral("DesktopEntry");
    const quint64 generation = generation_;
    dbus::callWithoutStarting(
        bus_, this, ask,
        [this, generation, name, owner](const QDBusMessage& reply) {
            const auto it = players_.find(name);
            if (generation != generation_ || it == players_.end() || it->owner != owner) return;
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
            const QVariant entry = MprisRecord::plain(reply.arguments().at(0));
            if (entry.metaType() == QMetaType::fromType<QString>())
                it->source = MprisRecord::source(name, entry.toString());
        },
        kCallTimeoutMs);
    // A player that appears already playing says so by appearing, not by a change.
    readTrack(name, [this, name](std::optional<MediaPlayerTrack> track) {
        const auto it = players_.constFind(name);
        if (track && it != players_.constEnd() && !track->isStopped())
            told(changes_.putTrack(name, {it->source, *track}));
    });
}

void MprisWatch::removePlayer(const QString& name)
{
    const Player player = players_.take(name);
    if (--owners_[player.owner] == 0) {
        owners_.remove(player.owner);
        followOwner(player.owner, false);
    }
    told(changes_.putVanished(name));
}

QString MprisWatch::playerOf(const QDBusMessage& message) const
{
    const QString sender = message.service();
    if (sender.isEmpty()) return {};
    QStringList names;
    for (auto it = players_.constBegin(); it != players_.constEnd(); ++it) {
        if (it->owner == sender) names.append(it.key());
    }
    // One client owning several player names is ambiguous: it speaks for none of them.
    return names.size() == 1 ? names.front() : QString();
}

void MprisWatch::propertiesChanged(const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("sa{sv}as")) return;
    if (message.arguments().at(0).toString() != QLatin1String(kPlayer)) return;
    const QString name = playerOf(message);
    if (name.isEmpty()) return;
    const auto wanted = [](const QString& key) {
        return key == QLatin1String("PlaybackStatus") || key == QLatin1String("Metadata");
    };
    const QStringList invalidated = message.arguments().at(2).toStringList();
    if (!announcesAny(message.arguments().at(1), wanted) &&
        std::none_of(invalidated.cbegin(), invalidated.cend(), wanted))
        return;
    reportChange(name);
}

void MprisWatch::reportChange(const QString& name)
{
    const auto read = reads_.find(name);
    if (read != reads_.end()) {
        read->again = true;
        return;
    }
    readTrack(name, changeReport(name));
}

MprisWatch::TrackRead MprisWatch::changeReport(const QString& name)
{
    return [this, name](std::optional<MediaPlayerTrack> track) {
        const auto it = players_.constFind(name);
        if (track && it != players_.constEnd()) told(changes_.putTrack(name, {it->source, *track}));
    };
}

void MprisWatch::seekedSignal(const QDBusMessage& message)
{
    const QString name = playerOf(message);
    if (!name.isEmpty()) told(changes_.putSeeked());
}

void MprisWatch::readTrack(const QString& name, TrackRead done)
{
    const auto read = reads_.find(name);
    if (read != reads_.end()) {
        read->next.append(std::move(done));
        return;
    }
    reads_[name].waiting.append(std::move(done));
    startRead(name);
}

void MprisWatch::startRead(const QString& name)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(name, kPath, kProperties, "GetAll");
    ask << QString::fromLatin1(kPlayer);
    const quint64 generation = generation_;
    dbus::callWithoutStarting(
        bus_, this, ask,
        [this, generation, name](const QDBusMessage& reply) {
            if (generation != generation_) return;
            const auto read = reads_.find(name);
            if (read == reads_.end()) return;
            Read finished = std::move(*read);
            reads_.erase(read);

            std::optional<MediaPlayerTrack> track;
            if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("a{sv}")) {
                track = MprisRecord::read(qdbus_cast<QVariantMap>(reply.arguments().at(0)));
            } else if (!dbus::isNotRunning(reply)) {
                qCInfo(lcMediaPlayers) << "a player did not give its state:" << reply.errorMessage();
            }
            const auto player = players_.find(name);
            if (player != players_.end()) {
                // A player that let the time run out is not asked again at once for those who
                // asked meanwhile (they hear it has no state); a change it announces still is.
                player->silent = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
                if (player->silent) finished.waiting += std::exchange(finished.next, {});
                if (finished.again) finished.next.append(changeReport(name));
                if (!finished.next.isEmpty()) {
                    reads_[name].waiting = std::exchange(finished.next, {});
                    startRead(name);
                }
            }
            for (const TrackRead& done : std::as_const(finished.waiting)) done(track);
            // A player gone has no state to give any more.
            for (const TrackRead& done : std::as_const(finished.next)) done(std::nullopt);
        },
        kCallTimeoutMs);
}

void MprisWatch::readPlayers(PlayersRead done)
{
    // Asked before the players are listed: the answer waits for the list.
    if (watching_ && !listed_) {
        waitingReads_.append(std::move(done));
        return;
    }
    gatheringNext_.append(std::move(done));
    if (!gathering_) gather(std::exchange(gatheringNext_, {}));
}

void MprisWatch::gather(QList<PlayersRead> waiting)
{
    // A player that left its last read unanswered would hold every answer up to the time-out:
    // it is passed over until it answers again (an announcement of its own reads it still).
    QStringList names;
    for (auto it = players_.constBegin(); it != players_.constEnd(); ++it) {
        if (!it->silent) names.append(it.key());
    }
    names.sort();
    // The streaming client answers first, the others by name.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& n) { return n == QLatin1String(MprisRecord::kStreamingName); });
    struct Gathering {
        QList<PlayersRead> waiting;
        QList<std::optional<MediaPlayerReading>> readings;
        qsizetype left = 0;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->waiting = std::move(waiting);
    gathering->readings.resize(names.size());
    gathering->left = names.size();
    const quint64 generation = generation_;
    const auto deliver = [this, gathering, generation] {
        QList<MediaPlayerReading> readings;
        for (const auto& reading : std::as_const(gathering->readings)) {
            if (reading) readings.append(*reading);
        }
        if (generation == generation_) {
            gathering_ = false;
            if (!gatheringNext_.isEmpty()) gather(std::exchange(gatheringNext_, {}));
        }
        for (const PlayersRead& each : std::as_const(gathering->waiting)) each(readings);
    };
    gathering_ = true;
    if (names.isEmpty()) {
        deliver();
        return;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        readTrack(name, [this, gathering, i, name, deliver](std::optional<MediaPlayerTrack> track) {
            const auto it = players_.constFind(name);
            if (track && it != players_.constEnd()) gathering->readings[i] = MediaPlayerReading{it->source, *track};
            if (--gathering->left == 0) deliver();
        });
    }
}

QStringList MprisWatch::playerNames() const
{
    QStringList names = players_.keys();
    names.sort();
    return names;
}

void MprisWatch::send(const QString& source, MediaCommand command)
{
    for (auto it = players_.constBegin(); it != players_.constEnd(); ++it) {
        if (it->source != source) continue;
        const char* method = command == MediaCommand::PlayPause ? "PlayPause"
                             : command == MediaCommand::Next    ? "Next"
                                                                : "Previous";
        dbus::callWithoutStarting(
            bus_, this, QDBusMessage::createMethodCall(it.key(), kPath, kPlayer, method),
            [](const QDBusMessage& reply) {
                if (reply.type() == QDBusMessage::ErrorMessage)
                    qCInfo(lcMediaPlayers) << "a player refused a command:" << reply.errorMessage();
            },
            kCallTimeoutMs);
        return;
    }
}
