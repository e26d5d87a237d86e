#include "platform/MediaPlayers.h"
#include "platform/linux/MprisPlayers.h"

#include "platform/linux/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcMediaPlayers, "com.ardwent.halvern.mediaplayers")

namespace {

constexpr auto kPrefix = "org.mpris.MediaPlayer2.";
constexpr auto kPath = "/org/mpris/MediaPlayer2";
constexpr auto kRoot = "org.mpris.MediaPlayer2";
constexpr auto kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kDBus = "org.freedesktop.DBus";
constexpr auto kStreamingName = "org.mpris.MediaPlayer2.spotify";
constexpr auto kStreamingSource = "com.spotify.client";

// A value unwrapped from the variants D-Bus may nest it in.
QVariant plain(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

QString cleanText(const QString& text)
{
    QString result;
    result.reserve(std::min(text.size(), MprisRecord::kMaxText));
    for (const QChar c : text) {
        if (result.size() >= MprisRecord::kMaxText) break;
        if (c.category() == QChar::Other_Control) continue;
        result.append(c);
    }
    // A cut between the halves of a surrogate pair leaves half a character.
    if (!result.isEmpty() && result.back().isHighSurrogate()) result.chop(1);
    return result;
}

std::optional<QString> text(const QVariantMap& map, const char* key)
{
    const QVariant value = plain(map.value(QLatin1String(key)));
    if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return cleanText(value.toString());
}

// Microseconds as seconds; none for a value that is no integer or is negative.
std::optional<double> seconds(const QVariantMap& map, const char* key)
{
    const QVariant value = plain(map.value(QLatin1String(key)));
    double micro = 0;
    switch (value.metaType().id()) {
    case QMetaType::LongLong: micro = double(value.toLongLong()); break;
    case QMetaType::ULongLong: micro = double(value.toULongLong()); break;
    case QMetaType::Int: micro = value.toInt(); break;
    case QMetaType::UInt: micro = value.toUInt(); break;
    case QMetaType::Double: micro = value.toDouble(); break;
    default: return std::nullopt;
    }
    if (!std::isfinite(micro) || micro < 0) return std::nullopt;
    return micro / 1e6;
}

QStringList textList(const QVariant& raw)
{
    const QVariant value = plain(raw);
    if (value.metaType() == QMetaType::fromType<QStringList>()) return value.toStringList();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("as")) return {};
        return qdbus_cast<QStringList>(argument);
    }
    return {};
}

QVariantMap metadataOf(const QVariant& raw)
{
    const QVariant value = plain(raw);
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a{sv}")) return {};
        return qdbus_cast<QVariantMap>(argument);
    }
    return {};
}

}  // namespace

namespace MprisRecord {

MediaPlayerTrack read(const QVariantMap& properties)
{
    MediaPlayerTrack track;
    track.status = text(properties, "PlaybackStatus").value_or(QString());
    track.position = seconds(properties, "Position").value_or(0);
    const QVariantMap metadata = metadataOf(properties.value(QStringLiteral("Metadata")));
    track.title = text(metadata, "xesam:title").value_or(QString());
    track.album = text(metadata, "xesam:album").value_or(QString());
    track.artUrl = text(metadata, "mpris:artUrl").value_or(QString());
    track.duration = seconds(metadata, "mpris:length").value_or(0);
    QStringList artists;
    for (const QString& artist : textList(metadata.value(QStringLiteral("xesam:artist")))) {
        const QString cleaned = cleanText(artist);
        if (!cleaned.isEmpty()) artists.append(cleaned);
    }
    track.artist = cleanText(artists.join(QStringLiteral(", ")));
    return track;
}

QString source(const QString& name, const QString& desktopEntry)
{
    if (name == QLatin1String(kStreamingName)) return QString::fromLatin1(kStreamingSource);
    const QString entry = cleanText(desktopEntry);
    if (!entry.isEmpty()) return entry;
    const QString rest = name.mid(qsizetype(qstrlen(kPrefix)));
    // A player may add ".instance123" to its name: the first part names it.
    return rest.section(QLatin1Char('.'), 0, 0);
}

}  // namespace MprisRecord

std::unique_ptr<MediaPlayers> MediaPlayers::create()
{
    return std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
}

MprisPlayers::MprisPlayers(const QDBusConnection& bus, QObject* parent)
    : MediaPlayers(parent)
    , bus_(bus)
{
}

MprisPlayers::~MprisPlayers() { unwatch(); }

void MprisPlayers::watch()
{
    if (watching_) return;
    if (!bus_.isConnected()) {
        qCInfo(lcMediaPlayers) << "no session bus: media players are not followed";
        return;
    }
    watching_ = true;
    connectSignals(true);
    const quint64 generation = generation_;
    dbus::callWithoutStarting(
        bus_, this, QDBusMessage::createMethodCall(kDBus, "/org/freedesktop/DBus", kDBus, "ListNames"),
        [this, generation](const QDBusMessage& reply) {
            if (generation != generation_) return;
            QStringList names;
            if (reply.signature() == QLatin1String("as")) {
                for (const QString& name : reply.arguments().at(0).toStringList())
                    if (name.startsWith(QLatin1String(kPrefix))) names.append(name);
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
                        addPlayer(name, owner.arguments().at(0).toString());
                    if (--*left == 0) finishListing();
                });
            }
        });
}

void MprisPlayers::finishListing()
{
    listed_ = true;
    const QList<PlayersRead> waiting = std::exchange(waitingReads_, {});
    for (const PlayersRead& done : waiting) readPlayers(done);
}

void MprisPlayers::unwatch()
{
    if (!watching_) return;
    watching_ = false;
    connectSignals(false);
    ++generation_;
    players_.clear();
    listed_ = false;
    const QList<PlayersRead> waiting = std::exchange(waitingReads_, {});
    for (const PlayersRead& done : waiting) done({});
}

void MprisPlayers::connectSignals(bool on)
{
    using Member = bool (QDBusConnection::*)(const QString&, const QString&, const QString&, const QString&, QObject*,
                                             const char*);
    const Member member = on ? Member(&QDBusConnection::connect) : Member(&QDBusConnection::disconnect);
    // The players' names only: the bus does not wake us for every other program coming and going.
    delete nameWatcher_;
    nameWatcher_ = nullptr;
    if (on) {
        nameWatcher_ = new QDBusServiceWatcher(QStringLiteral("org.mpris.MediaPlayer2*"), bus_,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(nameWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &MprisPlayers::nameOwnerChanged);
    }
    // Any sender: the owner check is ours, against the names the bus reported.
    (bus_.*member)(QString(), kPath, kProperties, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
    (bus_.*member)(QString(), kPath, kPlayer, "Seeked", this, SLOT(seekedSignal(QDBusMessage)));
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(QLatin1String(kPrefix))) return;
    const auto it = players_.constFind(name);
    if (it != players_.constEnd()) {
        const QString source = it->source;
        players_.remove(name);
        emit playerVanished(source);
    }
    if (!newOwner.isEmpty()) addPlayer(name, newOwner);
}

void MprisPlayers::addPlayer(const QString& name, const QString& owner)
{
    players_.insert(name, {owner, MprisRecord::source(name, QString())});
    QDBusMessage ask = QDBusMessage::createMethodCall(name, kPath, kProperties, "Get");
    ask << QString::fromLatin1(kRoot) << QStringLiteral("DesktopEntry");
    const quint64 generation = generation_;
    dbus::callWithoutStarting(bus_, this, ask, [this, generation, name, owner](const QDBusMessage& reply) {
        const auto it = players_.find(name);
        if (generation != generation_ || it == players_.end() || it->owner != owner) return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        const QVariant entry = plain(reply.arguments().at(0));
        if (entry.metaType() == QMetaType::fromType<QString>())
            it->source = MprisRecord::source(name, entry.toString());
    });
    // A player that appears already playing says so by appearing, not by a change.
    readTrack(name, [this, name](std::optional<MediaPlayerTrack> track) {
        const auto it = players_.constFind(name);
        if (track && it != players_.constEnd() && !track->isStopped()) emit trackChanged({it->source, *track});
    });
}

QString MprisPlayers::playerOf(const QDBusMessage& message) const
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

void MprisPlayers::propertiesChanged(const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("sa{sv}as")) return;
    if (message.arguments().at(0).toString() != QLatin1String(kPlayer)) return;
    const QString name = playerOf(message);
    if (name.isEmpty()) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().at(1));
    const QStringList invalidated = message.arguments().at(2).toStringList();
    const auto touches = [&](const QString& key) { return changed.contains(key) || invalidated.contains(key); };
    if (!touches(QStringLiteral("PlaybackStatus")) && !touches(QStringLiteral("Metadata"))) return;
    readTrack(name, [this, name](std::optional<MediaPlayerTrack> track) {
        const auto it = players_.constFind(name);
        if (track && it != players_.constEnd()) emit trackChanged({it->source, *track});
    });
}

void MprisPlayers::seekedSignal(const QDBusMessage& message)
{
    const QString name = playerOf(message);
    if (!name.isEmpty()) emit seeked(players_.value(name).source);
}

void MprisPlayers::readTrack(const QString& name, std::function<void(std::optional<MediaPlayerTrack>)> done)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(name, kPath, kProperties, "GetAll");
    ask << QString::fromLatin1(kPlayer);
    const quint64 generation = generation_;
    dbus::callWithoutStarting(bus_, this, ask, [this, generation, done = std::move(done)](const QDBusMessage& reply) {
        if (generation != generation_) return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{sv}")) {
            if (!dbus::isNotRunning(reply))
                qCInfo(lcMediaPlayers) << "a player did not give its state:" << reply.errorMessage();
            done(std::nullopt);
            return;
        }
        done(MprisRecord::read(qdbus_cast<QVariantMap>(reply.arguments().at(0))));
    });
}

void MprisPlayers::readPlayers(PlayersRead done)
{
    // Asked before the players are listed: the answer waits for the list.
    if (watching_ && !listed_) {
        waitingReads_.append(std::move(done));
        return;
    }
    QStringList names = playerNames();
    // The streaming client answers first, the others by name.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& n) { return n == QLatin1String(kStreamingName); });
    if (names.isEmpty()) {
        done({});
        return;
    }
    struct Gathering {
        QList<std::optional<MediaPlayerReading>> readings;
        qsizetype left = 0;
        PlayersRead done;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->readings.resize(names.size());
    gathering->left = names.size();
    gathering->done = std::move(done);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        readTrack(name, [this, gathering, i, name](std::optional<MediaPlayerTrack> track) {
            const auto it = players_.constFind(name);
            if (track && it != players_.constEnd()) gathering->readings[i] = MediaPlayerReading{it->source, *track};
            if (--gathering->left > 0) return;
            QList<MediaPlayerReading> readings;
            for (const auto& reading : gathering->readings) {
                if (reading) readings.append(*reading);
            }
            gathering->done(readings);
        });
    }
}

QStringList MprisPlayers::playerNames() const
{
    QStringList names = players_.keys();
    names.sort();
    return names;
}

void MprisPlayers::send(const QString& source, MediaCommand command)
{
    for (auto it = players_.constBegin(); it != players_.constEnd(); ++it) {
        if (it->source != source) continue;
        const char* method = command == MediaCommand::PlayPause ? "PlayPause"
                             : command == MediaCommand::Next    ? "Next"
                                                                : "Previous";
        dbus::callWithoutStarting(bus_, this, QDBusMessage::createMethodCall(it.key(), kPath, kPlayer, method),
                                  [](const QDBusMessage& reply) {
                                      if (reply.type() == QDBusMessage::ErrorMessage)
                                          qCInfo(lcMediaPlayers)
                                              << "a player refused a command:" << reply.errorMessage();
                                  });
        return;
    }
}
