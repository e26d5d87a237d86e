#include "platform/WindowProperties.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace WindowProperties {

namespace {

// No frame edge is wider than this many pixels; larger values are junk.
constexpr std::uint32_t kMaxFrameEdge = 4096;

QList<std::uint32_t> items32(const Value& value, std::uint32_t type, qsizetype maxCount)
{
    QList<std::uint32_t> items;
    if (value.type != type || value.format != 32 || maxCount <= 0) return items;
    const qsizetype count = std::min<qsizetype>(value.bytes.size() / 4, maxCount);
    items.resize(count);
    if (count > 0) std::memcpy(items.data(), value.bytes.constData(), count * sizeof(std::uint32_t));
    return items;
}

// The text up to the first NUL.
QByteArray untilNul(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

}  // namespace

std::optional<std::uint32_t> windowId(const Value& value)
{
    if (value.type != kWindow && value.type != kCardinal) return std::nullopt;
    const QList<std::uint32_t> items = items32(value, value.type, 1);
    if (items.isEmpty() || items.constFirst() == 0) return std::nullopt;
    return items.constFirst();
}

QList<std::uint32_t> cardinals(const Value& value, qsizetype maxCount) { return items32(value, kCardinal, maxCount); }

QList<std::uint32_t> windows(const Value& value, qsizetype maxCount) { return items32(value, kWindow, maxCount); }

QList<std::uint32_t> atoms(const Value& value) { return items32(value, kAtom, kMaxBytes / 4); }

std::optional<qint32> processId(const Value& value)
{
    const QList<std::uint32_t> items = cardinals(value, 1);
    if (items.isEmpty() || items.constFirst() == 0 ||
        items.constFirst() > std::uint32_t(std::numeric_limits<qint32>::max())) {
        return std::nullopt;
    }
    return static_cast<qint32>(items.constFirst());
}

WmClass wmClass(const Value& value)
{
    if (value.format != 8) return {};
    const QByteArray bytes = value.bytes.left(kMaxBytes);
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray instance = split < 0 ? bytes : bytes.left(split);
    const QByteArray className = split < 0 ? QByteArray() : untilNul(bytes.mid(split + 1));
    // ICCCM writes both as STRING (Latin-1); some clients write UTF-8.
    const auto decode = [&value](const QByteArray& part) {
        return value.type == kString ? QString::fromLatin1(part) : QString::fromUtf8(part);
    };
    return {decode(instance), decode(className)};
}

std::optional<QString> title(const Value& value, std::uint32_t utf8StringAtom)
{
    const bool latin1 = value.type == kString;
    const bool utf8 = utf8StringAtom != 0 && value.type == utf8StringAtom;
    if (value.format != 8 || (!latin1 && !utf8)) return std::nullopt;
    const QByteArray bytes = untilNul(value.bytes.left(kMaxBytes));
    QString text = latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    if (text.size() > kMaxTitleLength) {
        qsizetype cut = kMaxTitleLength;
        // Never leave half of a surrogate pair at the end.
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    return text;
}

QRect outerRect(const QRect& client, const std::optional<Value>& frameExtents)
{
    if (!frameExtents) return client;
    const QList<std::uint32_t> edges = cardinals(*frameExtents, 4);
    if (edges.size() < 4 ||
        std::any_of(edges.cbegin(), edges.cend(), [](std::uint32_t edge) { return edge > kMaxFrameEdge; })) {
        return client;
    }
    const int left = int(edges[0]);
    const int right = int(edges[1]);
    const int top = int(edges[2]);
    const int bottom = int(edges[3]);
    return client.adjusted(-left, -top, right, bottom);
}

}  // namespace WindowProperties
