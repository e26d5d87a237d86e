#include "platform/MprisRecord.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto kStreamingSource = "com.spotify.client";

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
    const QVariant value = MprisRecord::plain(map.value(QLatin1String(key)));
    if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return cleanText(value.toString());
}

// Microseconds as seconds; none for a value that is no integer or is negative.
std::optional<double> seconds(const QVariantMap& map, const char* key)
{
    const QVariant value = MprisRecord::plain(map.value(QLatin1String(key)));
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
    const QVariant value = MprisRecord::plain(raw);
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
    const QVariant value = MprisRecord::plain(raw);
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

QVariant plain(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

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
    qsizetype length = 0;
    for (const QString& artist : textList(metadata.value(QStringLiteral("xesam:artist")))) {
        // Thousands of artists make no longer a line than the few that fit.
        if (length >= MprisRecord::kMaxText) break;
        const QString cleaned = cleanText(artist);
        if (!cleaned.isEmpty()) artists.append(cleaned);
        length += cleaned.size() + 2;
    }
    track.artist = cleanText(artists.join(QStringLiteral(", ")));
    return track;
}

QString source(const QString& name, const QString& desktopEntry)
{
    if (name == QLatin1String(kStreamingName)) return QString::fromLatin1(kStreamingSource);
    const QString entry = cleanText(desktopEntry);
    if (!entry.isEmpty()) return entry;
    const QString rest = name.mid(qsizetype(qstrlen(kNamePrefix)));
    // A player may add ".instance123" to its name: the first part names it.
    return rest.section(QLatin1Char('.'), 0, 0);
}

}  // namespace MprisRecord
