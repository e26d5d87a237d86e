#include "platform/CalendarZoneNames.h"

namespace {

// A property's parameters end at the first colon outside double quotes.
qsizetype valueStart(const QByteArray& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return line.size();
}

// The TZID parameter of one unfolded content line; empty when it has none.
QString zoneOf(const QByteArray& line)
{
    const QByteArray parameters = line.left(valueStart(line));
    qsizetype at = 0;
    while ((at = parameters.indexOf(';', at)) >= 0) {
        ++at;
        if (parameters.mid(at, 5).toUpper() != "TZID=") continue;
        at += 5;
        QByteArray value;
        if (parameters.mid(at, 1) == "\"") {
            const qsizetype end = parameters.indexOf('"', at + 1);
            if (end < 0) return {};
            value = parameters.mid(at + 1, end - at - 1);
        } else {
            const qsizetype end = parameters.indexOf(';', at);
            value = parameters.mid(at, end < 0 ? -1 : end - at);
        }
        return QString::fromUtf8(value).trimmed();
    }
    return {};
}

}  // namespace

QStringList calendarZoneNames(const QByteArray& text, qsizetype most)
{
    QStringList names;
    QByteArray line;
    const auto take = [&] {
        const QString zone = zoneOf(line);
        if (!zone.isEmpty() && !names.contains(zone)) names.append(zone);
        line.clear();
    };
    qsizetype start = 0;
    while (start < text.size() && names.size() < most) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QByteArray piece = text.mid(start, end - start);
        if (piece.endsWith('\r')) piece.chop(1);
        start = end + 1;
        // A line that begins with a space or a tab goes on the one before it.
        if (!piece.isEmpty() && (piece[0] == ' ' || piece[0] == '\t')) {
            line += piece.mid(1);
            continue;
        }
        take();
        line = piece;
    }
    if (names.size() < most) take();
    return names;
}
