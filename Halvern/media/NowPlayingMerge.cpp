#include "media/NowPlayingMerge.h"

#include <QLocale>

#include <cmath>

namespace {

// A plain decimal number: a point, no grouping, no spaces, nothing that is not finite.
std::optional<double> decimal(const QString& text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || text != text.trimmed()) return std::nullopt;
    return value;
}

std::optional<QString> text(const QVariantMap& map, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = map.constFind(QLatin1String(key));
        if (it != map.constEnd() && it->metaType() == QMetaType::fromType<QString>()) return it->toString();
    }
    return std::nullopt;
}

std::optional<double> number(const QVariantMap& map, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.constEnd()) continue;
        switch (it->metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return it->toDouble();
        case QMetaType::QString:
            if (const std::optional<double> value = decimal(it->toString())) return value;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace NowPlayingMerge {

std::optional<NowPlayingFields> fromUserInfo(const QVariantMap& userInfo)
{
    NowPlayingFields fields;
    fields.title = text(userInfo, {"Name", "Title"}).value_or(QString());
    if (fields.title.isEmpty()) return std::nullopt;
    const QString playerState = text(userInfo, {"Player State", "Playback State"}).value_or(QString());
    const double rawDuration = number(userInfo, {"Total Time", "Duration"}).value_or(0);
    fields.artist = text(userInfo, {"Artist"}).value_or(QString());
    fields.album = text(userInfo, {"Album"}).value_or(QString());
    fields.position = number(userInfo, {"Player Position", "Playback Position"}).value_or(0);
    fields.artworkUrl = text(userInfo, {"Artwork URL", "Album Art URL"}).value_or(QString());
    // Some players report milliseconds; a raw value above 10000 is taken as such.
    fields.duration = rawDuration > 10000 ? rawDuration / 1000 : rawDuration;
    fields.playing = playerState.compare(QLatin1String("Playing"), Qt::CaseInsensitive) == 0;
    return fields;
}

ProbeLine fromProbeLine(const QString& line)
{
    if (line.isEmpty()) return {ProbeLine::Kind::nothingPlaying, {}, {}};
    const QStringList parts = line.split(QChar(0x1F));
    if (parts.size() < 7) return {ProbeLine::Kind::ignored, {}, {}};

    NowPlayingFields fields;
    fields.title = parts[1];
    fields.artist = parts[2];
    fields.album = parts[3];
    fields.duration = decimal(parts[4]).value_or(0);
    fields.position = decimal(parts[5]).value_or(0);
    fields.playing = parts[6].compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // Only Spotify names a cover; the other player's eighth field is empty, which is no URL either.
    if (parts.size() >= 8) fields.artworkUrl = parts[7];
    if (fields.title.isEmpty() && fields.artist.isEmpty()) return {ProbeLine::Kind::nothingPlaying, {}, {}};
    return {ProbeLine::Kind::track, parts[0], fields};
}

MediaState merged(const NowPlayingFields& fields, const QString& source, const MediaState& current,
                  const QDateTime& now)
{
    MediaState state;
    state.title = fields.title;
    state.artist = fields.artist;
    state.album = fields.album;
    state.duration = fields.duration;
    state.elapsed = fields.position;
    state.playbackRate = fields.playing ? 1 : 0;
    if (state.isSameTrack(current)) state.artwork = current.artwork;
    state.sourceBundleIdentifier = source;
    state.updatedAt = now;
    return state;
}

}  // namespace NowPlayingMerge
