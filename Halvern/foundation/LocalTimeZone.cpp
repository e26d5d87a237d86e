#include "foundation/LocalTimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <ctime>

LocalTimeZone::LocalTimeZone(Scheduler& scheduler, QString folder, QObject* parent)
    : QObject(parent)
    , folder_(std::move(folder))
    , poll_(
          scheduler, [this] { return watch(); }, [this] { follow(); })
{
    if (qEnvironmentVariableIsSet("TZ")) return;
    follow();
    if (zone_.isEmpty()) return;
    // Only localtime and timezone count: the folder's other files change often.
    watch_->onEvents = [this](const QList<FileWatch::Event>& events) {
        for (const FileWatch::Event& event : events) {
            if (event.name == u"localtime" || event.name == u"timezone" || event.watch < 0) return follow();
        }
    };
    if (!watch()) poll_.start(QStringLiteral("The local time zone"), errno);
}

bool LocalTimeZone::watch()
{
    // A folder that cannot be watched for any other reason is not looked at either.
    return watch_->add(folder_, FileWatch::Change::created | FileWatch::Change::movedIn | FileWatch::Change::written,
                       FileWatch::Option::onlyFolder) >= 0 ||
           !WatchPoll::isShortage(errno);
}

QByteArray LocalTimeZone::zoneNamed(const QByteArray& text)
{
    // Letters, digits and "+-_" in parts joined by "/": nothing that could leave the zone folder.
    // Looked through by hand: a regular expression here would compile the expression engine's
    // machine code into every launch.
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
               c == '-';
    };
    const QByteArray name = text.trimmed();
    if (name.isEmpty() || name.size() > 64) return {};
    for (const QByteArray& part : name.split('/'))
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), allowed)) return {};
    return name;
}

QByteArray LocalTimeZone::zoneIn(const QString& folder)
{
    const QString target = QFileInfo(QDir(folder).filePath(QStringLiteral("localtime"))).symLinkTarget();
    constexpr QLatin1String kZoneInfo("/zoneinfo/");
    const qsizetype at = target.lastIndexOf(kZoneInfo);
    if (at >= 0) {
        const QByteArray name = zoneNamed(QFile::encodeName(target.mid(at + kZoneInfo.size())));
        if (!name.isEmpty()) return name;
    }
    QFile file(QDir(folder).filePath(QStringLiteral("timezone")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return zoneNamed(file.read(128));
}

void LocalTimeZone::follow()
{
    const QByteArray zone = zoneIn(folder_);
    if (zone.isEmpty() || zone == zone_) return;
    const bool first = zone_.isEmpty();
    zone_ = zone;
    qputenv("TZ", ':' + zone_);
    tzset();
    if (!first) emit changed(zone_);
}
