#include "agents/JsonMembers.h"

#include <cmath>

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A walk over JSON text that checks what it passes.
struct Scan {
    QByteArrayView text;
    qsizetype at = 0;

    bool atEnd() const { return at >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[at]; }
    void skipSpace()
    {
        while (!atEnd() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    }
    bool take(char c)
    {
        if (peek() != c) return false;
        ++at;
        return true;
    }

    // A string, its quotes included; `escaped` tells whether it holds an escape. As the
    // document reader of the toolkit does, control characters are taken as they stand.
    bool string(bool* escaped = nullptr)
    {
        if (!take('"')) return false;
        while (!atEnd()) {
            // Most of a log line is text inside strings: its plain runs are passed at once.
            const QByteArrayView rest = text.sliced(at);
            const qsizetype quote = rest.indexOf('"');
            if (quote < 0) return false;
            const qsizetype slash = rest.first(quote).indexOf('\\');
            if (slash < 0) {
                at += quote + 1;
                return true;
            }
            if (escaped) *escaped = true;
            at += slash + 1;
            if (atEnd()) return false;
            const char kind = text[at++];
            if (kind == 'u') {
                for (int i = 0; i < 4; ++i) {
                    if (!isHex(peek())) return false;
                    ++at;
                }
            } else if (kind != '"' && kind != '\\' && kind != '/' && kind != 'b' && kind != 'f' && kind != 'n' &&
                       kind != 'r' && kind != 't') {
                return false;
            }
        }
        return false;
    }

    bool digits()
    {
        if (!isDigit(peek())) return false;
        while (isDigit(peek())) ++at;
        return true;
    }

    // A number; as for the document reader, one beyond a double's range is none.
    bool number()
    {
        const qsizetype start = at;
        take('-');
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        bool scaled = false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
            scaled = true;
        }
        if (!scaled && at - start < 300) return true;
        bool ok = false;
        const double value = text.sliced(start, at - start).toDouble(&ok);
        return ok && std::isfinite(value);
    }

    bool literal(QByteArrayView word)
    {
        if (!text.sliced(at).startsWith(word)) return false;
        at += word.size();
        return true;
    }

    bool value(int depth)
    {
        skipSpace();
        switch (peek()) {
        case '"': return string();
        case '{': return object(depth + 1, {}, {});
        case '[': return array(depth + 1);
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
        }
    }

    bool array(int depth)
    {
        if (depth > JsonMembers::maxDepth || !take('[')) return false;
        skipSpace();
        if (take(']')) return true;
        do {
            if (!value(depth)) return false;
            skipSpace();
        } while (take(','));
        return take(']');
    }

    // An object; the values of the members named `names` go into `values`.
    bool object(int depth, std::span<const QByteArrayView> names, std::span<QByteArrayView> values)
    {
        if (depth > JsonMembers::maxDepth || !take('{')) return false;
        skipSpace();
        if (take('}')) return true;
        do {
            skipSpace();
            const qsizetype keyStart = at;
            bool escaped = false;
            if (!string(&escaped)) return false;
            const QByteArrayView key = text.sliced(keyStart, at - keyStart);
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            const qsizetype valueStart = at;
            if (!value(depth)) return false;
            for (size_t i = 0; i < names.size(); ++i) {
                const bool named = escaped ? JsonMembers::string(key) == QString::fromLatin1(names[i])
                                           : key.sliced(1, key.size() - 2) == names[i];
                if (named) values[i] = text.sliced(valueStart, at - valueStart);
            }
            skipSpace();
        } while (take(','));
        return take('}');
    }
};

}  // namespace

bool JsonMembers::read(QByteArrayView text, std::span<const QByteArrayView> names, std::span<QByteArrayView> values)
{
    Q_ASSERT(names.size() == values.size());
    for (QByteArrayView& value : values) value = {};
    Scan scan{text};
    scan.skipSpace();
    if (!scan.object(1, names, values)) return false;
    scan.skipSpace();
    return scan.atEnd();
}

std::optional<QString> JsonMembers::string(QByteArrayView value)
{
    Scan scan{value};
    bool escaped = false;
    if (!scan.string(&escaped) || !scan.atEnd()) return std::nullopt;
    const QByteArrayView inner = value.sliced(1, value.size() - 2);
    if (!escaped) return QString::fromUtf8(inner);
    QString decoded;
    decoded.reserve(inner.size());
    for (qsizetype at = 0; at < inner.size();) {
        const qsizetype slash = inner.indexOf('\\', at);
        decoded += QString::fromUtf8(inner.sliced(at, (slash < 0 ? inner.size() : slash) - at));
        if (slash < 0) break;
        const char kind = inner[slash + 1];
        at = slash + 2;
        switch (kind) {
        case 'b': decoded += u'\b'; break;
        case 'f': decoded += u'\f'; break;
        case 'n': decoded += u'\n'; break;
        case 'r': decoded += u'\r'; break;
        case 't': decoded += u'\t'; break;
        case 'u':
            // A UTF-16 unit as written: a pair of them makes one character outside the BMP.
            decoded += QChar(char16_t(inner.sliced(at, 4).toUShort(nullptr, 16)));
            at += 4;
            break;
        default: decoded += QLatin1Char(kind); break;  // " \ /
        }
    }
    return decoded;
}

std::optional<QByteArrayView> JsonMembers::plainString(QByteArrayView value)
{
    Scan scan{value};
    bool escaped = false;
    if (!scan.string(&escaped) || !scan.atEnd() || escaped) return std::nullopt;
    return value.sliced(1, value.size() - 2);
}

std::optional<double> JsonMembers::number(QByteArrayView value)
{
    Scan scan{value};
    if (!scan.number() || !scan.atEnd()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}
