#include "platform/DesktopEntryValues.h"

#include <QStringList>

namespace {

// A string value with its escapes undone: \s, \n, \t, \r and \\.
QString unescaped(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case u's': text += u' '; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'r': text += u'\r'; break;
        case u'\\': text += u'\\'; break;
        default:
            text += c;
            text += value[i];
            break;
        }
    }
    return text;
}

}  // namespace

std::optional<QString> DesktopEntryValues::mainGroupValue(const QByteArray& entry, QStringView key)
{
    bool inMainGroup = false;
    for (const QString& raw : QString::fromUtf8(entry).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0 || QStringView(line).left(equals).trimmed() != key) continue;
        return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

QString DesktopEntryValues::execArgument(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'%', QStringLiteral("%%"));

    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

std::optional<QString> DesktopEntryValues::execProgram(const QByteArray& entry)
{
    const std::optional<QString> value = mainGroupValue(entry, u"Exec");
    if (!value) return std::nullopt;
    // The first argument runs to a space outside quotes. Inside quotes a backslash keeps the
    // character after it; "%%" is a "%" anywhere.
    const QString line = unescaped(*value);
    QString argument;
    bool started = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quoted && c == u' ') {
            if (started) break;
            continue;
        }
        started = true;
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted && c == u'\\' && i + 1 < line.size()) {
            argument += line[++i];
        } else if (c == u'%' && i + 1 < line.size() && line[i + 1] == u'%') {
            argument += u'%';
            ++i;
        } else {
            argument += c;
        }
    }
    if (quoted || argument.isEmpty()) return std::nullopt;
    return argument;
}
