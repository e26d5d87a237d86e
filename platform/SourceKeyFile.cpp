#include "platform/SourceKeyFile.h"

#include <QList>

#include <algorithm>

namespace {

// Key-file escapes: \s \n \t \r \\; an unknown escape keeps its character.
QString unescaped(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\' || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': out.append(u' '); break;
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        default: out.append(next); break;
        }
    }
    return out;
}

}  // namespace

std::optional<SourceKeyFile> SourceKeyFile::parse(const QByteArray& content)
{
    SourceKeyFile file;
    QString group;
    bool inGroup = false;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3) return std::nullopt;
            group = line.mid(1, line.size() - 2);
            if (group.contains(u'[') || group.contains(u']')) return std::nullopt;
            inGroup = true;
            file.groups[group];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals <= 0) return std::nullopt;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) return std::nullopt;
        if (key.contains(u'[')) continue;  // a translation
        file.groups[group].insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    return file;
}

bool SourceKeyFile::isEnabled() const
{
    return value(QStringLiteral("Data Source"), QStringLiteral("Enabled")).compare(u"false", Qt::CaseInsensitive) != 0;
}
