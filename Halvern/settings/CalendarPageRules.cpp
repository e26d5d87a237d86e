#include "settings/CalendarPageRules.h"

#include "platform/LocalFile.h"

#include <QDir>

#include <algorithm>

bool showsSourceLabel(const QList<CalendarChoice>& calendars, qsizetype index)
{
    if (index <= 0) return true;
    if (index >= calendars.size()) return false;
    return calendars[index].sourceTitle != calendars[index - 1].sourceTitle;
}

QSet<QString> excludedCalendarsWith(QSet<QString> excluded, const QString& id, bool shown)
{
    if (shown) {
        excluded.remove(id);
    } else {
        excluded.insert(id);
    }
    return excluded;
}

std::optional<QColor> calendarDotColor(const ColorComponents& c)
{
    // The calendars' reader leaves every component at 0 when a calendar names no colour.
    if (std::all_of(c.begin(), c.end(), [](double v) { return v == 0; })) return std::nullopt;
    const auto unit = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c[0]), unit(c[1]), unit(c[2]));
}

CalendarAccessRow calendarAccessRow(PermissionsService::Status status)
{
    using Tone = CalendarAccessRow::Tone;
    switch (status) {
    case PermissionsService::Status::denied:
        return {Tone::denied, QStringLiteral("xmark.circle.fill"), QStringLiteral("Calendar access denied"),
                QStringLiteral("Allow Access"), false};
    case PermissionsService::Status::granted:
        return {Tone::granted, QStringLiteral("checkmark.circle.fill"), QStringLiteral("Calendar access granted"),
                QStringLiteral("Refresh"), true};
    case PermissionsService::Status::notRequested:
    case PermissionsService::Status::unknown: break;
    }
    return {Tone::undecided, QStringLiteral("circle.dashed"), QStringLiteral("Calendar access not requested"),
            QStringLiteral("Allow Access"), false};
}

namespace {

QString cleaned(const QString& path) { return path.isEmpty() ? QString() : QDir::cleanPath(path); }

}  // namespace

QStringList calendarSourcesWith(QStringList paths, const QString& added)
{
    const QString path = cleaned(added);
    if (!LocalFile::isAbsolutePath(path)) return paths;
    const bool present =
        std::any_of(paths.cbegin(), paths.cend(), [&](const QString& existing) { return cleaned(existing) == path; });
    if (!present) paths.append(path);
    return paths;
}

QStringList calendarSourcesWithout(QStringList paths, const QString& removed)
{
    const QString path = cleaned(removed);
    paths.removeIf([&](const QString& existing) { return cleaned(existing) == path; });
    return paths;
}

QString calendarSourceLabel(const QString& path, const QString& home)
{
    const QString folder = cleaned(home);
    if (folder.isEmpty() || folder == QLatin1String("/")) return path;
    if (path == folder) return QStringLiteral("~");
    if (path.startsWith(folder + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(folder.size());
    return path;
}
