#include "platform/WindowProperties.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <iconv.h>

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

// The character sets COMPOUND_TEXT designates, by the final byte of their escape.
struct CharacterSet {
    enum class Kind { ascii, single, doubleByte, katakana, unknown };
    Kind kind = Kind::ascii;
    const char* codec = nullptr;  // iconv's name for the single-byte and double-byte sets
};

CharacterSet upperHalfSet(char final)
{
    static const struct {
        char final;
        const char* codec;
    } sets[] = {{'A', "ISO-8859-1"},  {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},  {'D', "ISO-8859-4"},
                {'F', "ISO-8859-7"},  {'G', "ISO-8859-6"},  {'H', "ISO-8859-8"},  {'L', "ISO-8859-5"},
                {'M', "ISO-8859-9"},  {'T', "TIS-620"},     {'V', "ISO-8859-10"}, {'Y', "ISO-8859-13"},
                {'_', "ISO-8859-14"}, {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"}};
    for (const auto& set : sets)
        if (set.final == final) return {CharacterSet::Kind::single, set.codec};
    return {CharacterSet::Kind::unknown};
}

CharacterSet doubleByteSet(char final)
{
    // Each in its EUC form, which is the set with both bytes' high bits on.
    switch (final) {
    case 'A': return {CharacterSet::Kind::doubleByte, "EUC-CN"};
    case 'B': return {CharacterSet::Kind::doubleByte, "EUC-JP"};
    case 'C': return {CharacterSet::Kind::doubleByte, "EUC-KR"};
    default: return {CharacterSet::Kind::unknown};
    }
}

CharacterSet singleByteSet(char final)
{
    switch (final) {
    case 'B':
    case 'J': return {CharacterSet::Kind::ascii};  // ASCII, and the Japanese Roman set close enough to it
    case 'I': return {CharacterSet::Kind::katakana};
    default: return {CharacterSet::Kind::unknown};
    }
}

// `bytes` in `codec`, through iconv; a byte it can't convert becomes U+FFFD.
QString convert(const char* codec, const QByteArray& bytes)
{
    const iconv_t converter = iconv_open("UTF-8", codec);
    if (converter == iconv_t(-1)) return QString(bytes.size(), QChar::ReplacementCharacter);
    QByteArray out;
    QByteArray buffer(4 * bytes.size() + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = std::size_t(bytes.size());
    while (inLeft > 0) {
        char* to = buffer.data();
        std::size_t toLeft = std::size_t(buffer.size());
        const std::size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(buffer.constData(), to - buffer.constData());
        if (result != std::size_t(-1)) break;
        if (errno == E2BIG) continue;
        if (errno != EILSEQ) break;  // an incomplete character at the end
        out.append("\xef\xbf\xbd");
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    return QString::fromUtf8(out);
}

}  // namespace

QString compoundText(const QByteArray& bytes)
{
    using Kind = CharacterSet::Kind;
    const qsizetype size = std::min<qsizetype>(bytes.size(), kMaxBytes);
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    CharacterSet left;                               // GL: ASCII at the start
    CharacterSet right{Kind::single, "ISO-8859-1"};  // GR: Latin-1's upper half
    QString text;
    // Bytes of one single-byte or double-byte set in a row, converted together.
    const char* runCodec = nullptr;
    QByteArray run;
    const auto flush = [&] {
        if (run.isEmpty()) return;
        if (runCodec && std::strncmp(runCodec, "EUC", 3) == 0 && run.size() % 2) run.chop(1);  // half a character
        text += convert(runCodec, run);
        run.clear();
    };
    const auto add = [&](const CharacterSet& set, unsigned char byte) {
        switch (set.kind) {
        case Kind::ascii:
            flush();
            text += QChar(byte & 0x7f);
            break;
        case Kind::katakana:
            flush();
            text += ((byte | 0x80) >= 0xa1 && (byte | 0x80) <= 0xdf) ? QChar(0xff61 + (byte | 0x80) - 0xa1)
                                                                     : QChar(QChar::ReplacementCharacter);
            break;
        case Kind::single:
        case Kind::doubleByte:
            if (runCodec != set.codec) flush();
            runCodec = set.codec;
            run.append(char(set.kind == Kind::doubleByte ? byte | 0x80 : byte));
            break;
        case Kind::unknown:
            flush();
            text += QChar(QChar::ReplacementCharacter);
            break;
        }
    };
    qsizetype i = 0;
    while (i < size) {
        const unsigned char byte = byteAt(i);
        if (byte == 0x1b || byte == 0x9b) {
            flush();
            const bool csi = byte == 0x9b || (i + 1 < size && byteAt(i + 1) == '[');
            i += byte == 0x9b ? 1 : csi ? 2 : 1;
            if (csi) {
                // A direction mark: parameters and a final byte, shown as nothing.
                while (i < size && byteAt(i) >= 0x20 && byteAt(i) <= 0x3f) ++i;
                ++i;
                continue;
            }
            // ESC, intermediate bytes, a final byte.
            const qsizetype start = i;
            while (i < size && byteAt(i) >= 0x20 && byteAt(i) <= 0x2f) ++i;
            if (i >= size) break;
            const QByteArray intermediates = bytes.mid(start, i - start);
            const char final = char(byteAt(i++));
            if (intermediates == "(")
                left = singleByteSet(final);
            else if (intermediates == ")")
                right = singleByteSet(final);
            else if (intermediates == "-")
                right = upperHalfSet(final);
            else if (intermediates == "$(")
                left = doubleByteSet(final);
            else if (intermediates == "$)")
                right = doubleByteSet(final);
            else if (intermediates == "%" && final == 'G') {
                // UTF-8 up to the escape that returns to COMPOUND_TEXT.
                const qsizetype end = bytes.indexOf("\x1b%@", i);
                const qsizetype stop = end < 0 || end > size ? size : end;
                text += QString::fromUtf8(bytes.mid(i, stop - i));
                i = stop == size ? size : stop + 3;
            } else if (intermediates == "%/" && i + 1 < size) {
                // An extended segment of a named encoding, its length in two bytes: skipped.
                const qsizetype length = (byteAt(i) & 0x7f) * 128 + (byteAt(i + 1) & 0x7f);
                i += 2 + length;
            }
            continue;
        }
        if (byte == '\t' || byte == '\n' || byte == ' ') {
            flush();
            text += QChar(byte);
        } else if (byte > 0x20 && byte < 0x7f) {
            add(left, byte);
        } else if (byte >= 0xa0) {
            add(right, byte);
        }
        // Other control bytes (C0, DEL, C1) carry no text.
        ++i;
    }
    flush();
    return text;
}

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

std::optional<QString> title(const Value& value, std::uint32_t utf8StringAtom, std::uint32_t compoundTextAtom)
{
    const bool latin1 = value.type == kString;
    const bool utf8 = utf8StringAtom != 0 && value.type == utf8StringAtom;
    const bool compound = compoundTextAtom != 0 && value.type == compoundTextAtom;
    if (value.format != 8 || (!latin1 && !utf8 && !compound)) return std::nullopt;
    const QByteArray bytes = untilNul(value.bytes.left(kMaxBytes));
    QString text = compound ? compoundText(bytes) : latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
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
