#include "foundation/SettingsIni.h"

#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>

#include <limits>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

unsigned hexValue(char ch) { return ch <= '9' ? unsigned(ch - '0') : unsigned((ch | 0x20) - 'a' + 10); }

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool isLineBreak(char ch) { return ch == '\n' || ch == '\r'; }

// ---- Keys ----------------------------------------------------------------------------------------

void appendEscapedKey(const QString& key, QByteArray& out)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hexDigits[ch / 16];
            out += hexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(ch >> shift) & 0xF];
        }
    }
}

QString unescapedKey(QByteArrayView key)
{
    QString result;
    qsizetype i = 0;
    const qsizetype to = key.size();
    while (i < to) {
        const char ch = key[i];
        if (ch == '\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(ch);
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (key[first] == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const int code = first + digits <= to ? QByteArray(key.data() + first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(char16_t(code));
        i = first + digits;
    }
    return result;
}

// A key as the settings classes use it: no slash at either end, none doubled.
QString normalizedKey(const QString& key)
{
    QString result;
    for (const QChar c : key) {
        if (c == u'/' && (result.isEmpty() || result.back() == u'/')) continue;
        result += c;
    }
    if (result.endsWith(u'/')) result.chop(1);
    return result;
}

// Ends the last line of `out`, so that what follows starts a line of its own: a line break a
// backslash escapes carries the line on.
void endLastLine(QByteArray& out)
{
    if (out.isEmpty()) return;
    qsizetype end = out.size();
    const bool broken = isLineBreak(out.back());
    if (broken) {
        --end;
        if (end > 0 && isLineBreak(out[end - 1]) && out[end - 1] != out[end]) --end;
    }
    qsizetype slashes = 0;
    while (end - slashes > 0 && out[end - slashes - 1] == '\\') ++slashes;
    if (!broken) out += '\n';
    if (slashes % 2 == 1) out += '\n';
}

QString sectionOf(const QString& key)
{
    const qsizetype slash = key.indexOf(u'/');
    return slash < 0 ? QString() : key.left(slash);
}

QByteArray sectionHeader(const QString& section)
{
    if (section.isEmpty()) return QByteArrayLiteral("[General]\n");
    if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
        return "[%" + section.toLatin1() + "]\n";
    }
    QByteArray header("[");
    appendEscapedKey(section, header);
    return header + "]\n";
}

// ---- Values --------------------------------------------------------------------------------------

QString variantText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QString: {
        // Text holding a NUL is wrapped, so it reads back as text whatever it starts with.
        const QString text = value.toString();
        if (text.contains(QChar::Null)) return QStringLiteral("@String(") + text + u')';
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.startsWith(u'@')) text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        const bool dateTime = value.typeId() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            if (dateTime) {
                stream << value.toDateTime();
            } else {
                stream << value;
            }
        }
        return (dateTime ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) + QString::fromLatin1(bytes) +
               u')';
    }
    }
}

QStringList splitArguments(const QString& text, qsizetype open)
{
    QStringList arguments;
    QString item;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u')' || c == u' ') {
            arguments.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return arguments;
}

QVariant textVariant(const QString& text)
{
    if (!text.startsWith(u'@')) return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray("))) return text.toLatin1().mid(11, text.size() - 12);
        if (text.startsWith(QLatin1String("@String("))) return text.mid(8, text.size() - 9);
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            QByteArray bytes = text.toLatin1().mid(dateTime ? 10 : 9);
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            if (dateTime) {
                QDateTime read;
                stream >> read;
                return read;
            }
            QVariant read;
            stream >> read;
            return read;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 4) return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 2) return QSize(a[0].toInt(), a[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = splitArguments(text, 6);
            if (a.size() == 2) return QPoint(a[0].toInt(), a[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return {};
        }
    }
    if (text.startsWith(QLatin1String("@@"))) return text.mid(1);
    return text;
}

// A list whose members are all text stays a string list; one member standing for another
// kind of value ("@…") makes it a list of values.
QVariant listVariant(const QStringList& members)
{
    QStringList texts = members;
    for (QString& member : texts) {
        if (!member.startsWith(u'@')) continue;
        if (member.startsWith(QLatin1String("@@"))) {
            member.remove(0, 1);
            continue;
        }
        QVariantList values;
        for (const QString& original : members) values.append(textVariant(original));
        return values;
    }
    return texts;
}

void appendEscapedString(const QString& text, QByteArray& out)
{
    // Encoded values hold bytes as characters: those stay escaped, never UTF-8.
    const bool utf8 = !text.startsWith(QLatin1String("@ByteArray(")) && !text.startsWith(QLatin1String("@Variant("));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    auto appendHex = [&](char16_t ch) {
        out += "\\x";
        out += QByteArray::number(uint(ch), 16);
        escapeNextIfHex = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
        // A digit after a numeric escape would join it.
        if (escapeNextIfHex && isHexDigit(ch)) {
            appendHex(ch);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfHex = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            // A byte order mark is escaped: a UTF-8 reader would drop it where a run of text begins.
            if (ch <= 0x1F || (ch >= 0x7F && !utf8) || ch == 0xFEFF) {
                appendHex(ch);
            } else if (ch < 0x7F) {
                out += char(ch);
            } else if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += QStringView(text).mid(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(ch)) {
                appendHex(ch);  // half a pair has no UTF-8 form
            } else {
                out += QStringView(text).mid(i, 1).toUtf8();
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

struct Unescaped {
    QString text;
    QStringList list;
    bool isList = false;
};

Unescaped unescapedValue(QByteArrayView in)
{
    static constexpr char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                          {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    Unescaped result;
    QString& current = result.text;
    bool inQuotes = false;
    bool currentQuoted = false;
    bool chopAtEnd = true;
    qsizetype chopLimit = 0;
    qsizetype i = 0;
    const qsizetype to = in.size();
    auto skipBlanks = [&] {
        while (i < to && isBlank(in[i])) ++i;
        chopLimit = current.size();
    };
    // Trailing blanks of an unquoted member go, but never escaped ones.
    auto chop = [&] {
        qsizetype n = current.size();
        while (n > chopLimit && (current.at(n - 1) == u' ' || current.at(n - 1) == u'\t')) --n;
        current.truncate(n);
    };
    skipBlanks();
    while (i < to) {
        const char ch = in[i];
        if (ch == '\\') {
            if (++i >= to) {
                chopAtEnd = false;
                break;
            }
            const char code = in[i++];
            bool known = false;
            for (const auto& escape : escapes) {
                if (code == escape[0]) {
                    current += QLatin1Char(escape[1]);
                    known = true;
                    break;
                }
            }
            if (!known && code == 'x' && i < to && isHexDigit(char16_t(in[i]))) {
                unsigned value = 0;
                while (i < to && isHexDigit(char16_t(in[i]))) value = (value << 4) + hexValue(in[i++]);
                current += QChar(char16_t(value));
            } else if (!known && code >= '0' && code <= '7') {
                unsigned value = unsigned(code - '0');
                while (i < to && in[i] >= '0' && in[i] <= '7') value = (value << 3) + unsigned(in[i++] - '0');
                current += QChar(char16_t(value));
            } else if (!known && isLineBreak(code)) {
                // A line continued on the next one.
                if (i < to && isLineBreak(in[i]) && in[i] != code) ++i;
            }
            chopLimit = current.size();
            continue;
        }
        if (ch == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) skipBlanks();
            continue;
        }
        if (ch == ',' && !inQuotes) {
            if (!currentQuoted) chop();
            result.isList = true;
            result.list.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype j = i + 1;
        while (j < to && in[j] != '\\' && in[j] != '"' && in[j] != ',') ++j;
        // A byte order mark within the value is one of its characters.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        current += decoder.decode(QByteArrayView(in.data() + i, j - i));
        i = j;
    }
    if (!currentQuoted && chopAtEnd) chop();
    if (result.isList) result.list.append(current);
    return result;
}

}  // namespace

QVariant SettingsIni::readValue(const QByteArray& text)
{
    const Unescaped value = unescapedValue(text);
    return value.isList ? listVariant(value.list) : textVariant(value.text);
}

QByteArray SettingsIni::writtenValue(const QVariant& value)
{
    QByteArray out;
    const int type = value.typeId();
    // A list of one is written as its member (so reads back as text), as the settings classes do.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList members = value.toList();
        if (members.isEmpty()) return QByteArrayLiteral("@Invalid()");
        for (qsizetype n = 0; n < members.size(); ++n) {
            if (n != 0) out += ", ";
            appendEscapedString(variantText(members.at(n)), out);
        }
        return out;
    }
    appendEscapedString(variantText(value), out);
    return out;
}

SettingsIni SettingsIni::parse(const QByteArray& text)
{
    SettingsIni ini;
    QString section;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype start = pos;
        qsizetype i = pos;
        if (start == 0 && text.startsWith("\xef\xbb\xbf")) i = 3;  // a UTF-8 byte order mark
        while (i < size && isBlank(text[i])) ++i;
        const qsizetype contentStart = i;
        qsizetype equals = -1;
        qsizetype contentEnd = -1;
        bool inQuotes = false;
        while (i < size && !isLineBreak(text[i])) {
            const char ch = text[i];
            if (contentEnd >= 0) {
                ++i;  // a comment runs to the end of the line
            } else if (ch == '\\') {
                i += 1;
                if (i < size) {
                    const char escaped = text[i++];
                    if (isLineBreak(escaped) && i < size && isLineBreak(text[i]) && text[i] != escaped) ++i;
                }
            } else {
                if (ch == '"') inQuotes = !inQuotes;
                if (ch == '=' && !inQuotes && equals < 0) equals = i;
                if (ch == ';' && !inQuotes) contentEnd = i;
                ++i;
            }
        }
        if (contentEnd < 0) contentEnd = i;
        if (i < size) {
            const char lineBreak = text[i++];
            if (i < size && isLineBreak(text[i]) && text[i] != lineBreak) ++i;
        }
        pos = i;

        Line line{text.mid(start, pos - start), section, {}, false};
        const QByteArrayView content(text.constData() + contentStart, contentEnd - contentStart);
        if (content.isEmpty()) {
            ini.lines_.push_back(std::move(line));  // a blank line or a comment
            continue;
        }
        if (content.front() == '[') {
            qsizetype close = content.indexOf(']');
            if (close < 0) {
                ini.parsed_ = false;
                close = content.size();
            }
            const QByteArray name = QByteArray(content.data() + 1, close - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                section = QString::fromLatin1(name.mid(1));
            } else {
                section = unescapedKey(name);
            }
            line.section = section;
            line.header = true;
            ini.lines_.push_back(std::move(line));
            continue;
        }
        if (equals < 0) {
            ini.parsed_ = false;
            ini.lines_.push_back(std::move(line));
            continue;
        }
        qsizetype keyEnd = equals;
        while (keyEnd > contentStart && isBlank(text[keyEnd - 1])) --keyEnd;
        const QString key = unescapedKey(QByteArrayView(text.constData() + contentStart, keyEnd - contentStart));
        const QString full = normalizedKey(section.isEmpty() ? key : section + u'/' + key);
        if (!key.isEmpty() && !full.isEmpty()) {
            line.key = full;
            ini.values_.insert(line.key, readValue(text.mid(equals + 1, contentEnd - equals - 1)));
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

QByteArray SettingsIni::withValues(const Values& values, const QSet<QString>& changed) const
{
    constexpr size_t none = std::numeric_limits<size_t>::max();
    QHash<QString, size_t> lastLineOfKey;
    QHash<QString, size_t> sectionEnd;  // the last header or entry of each section
    for (size_t n = 0; n < lines_.size(); ++n) {
        if (!lines_[n].key.isEmpty()) lastLineOfKey.insert(lines_[n].key, n);
        if (!lines_[n].key.isEmpty() || lines_[n].header) sectionEnd.insert(lines_[n].section, n);
    }
    QMap<QString, QStringList> added;  // new keys by section, in key order
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        if (!entry.key().isEmpty() && !lastLineOfKey.contains(entry.key())) {
            added[sectionOf(entry.key())].append(entry.key());
        }
    }

    QByteArray out;
    auto append = [&out](const QByteArray& line) {
        endLastLine(out);
        out += line;
    };
    auto appendEntry = [&](const QString& key) {
        const QString section = sectionOf(key);
        QByteArray line;
        appendEscapedKey(section.isEmpty() ? key : key.mid(section.size() + 1), line);
        line += '=';
        line += writtenValue(values.value(key));
        line += '\n';
        append(line);
    };
    auto appendAdded = [&](const QString& section) {
        for (const QString& key : added.value(section)) appendEntry(key);
    };

    // Keys without a group come first, under a [General] of their own when there is none.
    if (added.contains(QString()) && !sectionEnd.contains(QString())) {
        append(sectionHeader({}));
        appendAdded({});
        if (!lines_.empty()) out += '\n';
    }
    for (size_t n = 0; n < lines_.size(); ++n) {
        const Line& line = lines_[n];
        if (line.key.isEmpty() || (values.contains(line.key) && !changed.contains(line.key))) {
            append(line.text);
        } else if (values.contains(line.key) && lastLineOfKey.value(line.key) == n) {
            appendEntry(line.key);  // changed; an earlier line of the same key goes
        }
        if (sectionEnd.value(line.section, none) == n) appendAdded(line.section);
    }
    for (auto section = added.cbegin(); section != added.cend(); ++section) {
        if (section.key().isEmpty() || sectionEnd.contains(section.key())) continue;
        if (!out.isEmpty()) {
            endLastLine(out);
            out += '\n';
        }
        append(sectionHeader(section.key()));
        appendAdded(section.key());
    }
    return out;
}
