#include "calendar/CalendarFileStore.h"

#include "calendar/CalendarReaderProcess.h"
#include "calendar/MeetingLink.h"
#include "platform/LocalFile.h"
#include "platform/SourceKeyFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <malloc.h>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcCalendarFiles, "com.ardwent.halvern.calendar")

namespace {

constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
// The desktop keeps its Personal calendar in "system", described by "system-calendar.source".
constexpr auto kPersonalFolder = "system";
constexpr auto kPersonalSource = "system-calendar";

std::optional<SourceKeyFile> readSource(const QString& folder, const QString& uid)
{
    const QString path = QDir(folder).filePath(uid + QStringLiteral(".source"));
    const std::optional<QByteArray> text = LocalFile::readRegular(path, kMaxFileBytes);
    if (!text) return std::nullopt;
    std::optional<SourceKeyFile> source = SourceKeyFile::parse(*text);
    if (!source) qCWarning(lcCalendarFiles) << "Skipped a calendar description that is not a key file:" << path;
    return source;
}

// Whether `path`, resolved, stays inside `folder`, resolved.
bool staysInside(const QString& path, const QString& folder)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !target.isEmpty() && !root.isEmpty() && target.startsWith(root + u'/');
}

void addDesktopCalendars(const CalendarLocations& locations, QList<CalendarFile>& files)
{
    if (locations.desktopCalendars.isEmpty()) return;
    const QDir root(locations.desktopCalendars);
    QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Personal first, as the desktop lists it.
    if (folders.removeOne(QLatin1String(kPersonalFolder))) folders.prepend(QLatin1String(kPersonalFolder));
    for (const QString& folder : folders) {
        const QString path = root.filePath(folder + QStringLiteral("/calendar.ics"));
        if (!QFileInfo(path).isFile() || !staysInside(path, locations.desktopCalendars)) continue;
        const QString uid = folder == QLatin1String(kPersonalFolder) ? QLatin1String(kPersonalSource) : folder;
        const std::optional<SourceKeyFile> source = readSource(locations.desktopSources, uid);
        if (source && !source->isEnabled()) continue;
        CalendarFile file{path, {uid, {}, otherCalendarsAccount(), kDefaultCalendarColor}};
        if (source && !source->displayName().isEmpty()) {
            file.choice.title = source->displayName();
            file.titled = true;
        } else {
            file.choice.title = folder == QLatin1String(kPersonalFolder)
                                    ? QCoreApplication::translate("CalendarService", "Personal")
                                    : folder;
            file.titled = true;
        }
        if (const auto color = source ? colorComponentsFromHex(source->colorName()) : std::nullopt) {
            file.choice.colorComponents = *color;
            file.coloured = true;
        }
        if (source && !source->parent().isEmpty()) {
            const std::optional<SourceKeyFile> account = readSource(locations.desktopSources, source->parent());
            if (account && !account->displayName().isEmpty()) file.choice.sourceTitle = account->displayName();
        }
        files.append(file);
    }
}

void addChosenCalendars(const CalendarLocations& locations, QList<CalendarFile>& files)
{
    const auto add = [&](const QString& path) {
        const QString id = QFileInfo(path).absoluteFilePath();
        if (std::any_of(files.begin(), files.end(), [&](const CalendarFile& f) { return f.choice.id == id; })) return;
        files.append(CalendarFile{id, {id, {}, otherCalendarsAccount(), kDefaultCalendarColor}});
    };
    for (const QString& path : locations.paths) {
        if (path.trimmed().isEmpty()) continue;
        const QFileInfo info(path);
        if (info.isFile()) {
            add(path);
        } else if (info.isDir()) {
            const QDir folder(path);
            for (const QString& name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
                const QString file = folder.filePath(name);
                if (staysInside(file, path)) add(file);
            }
        }
    }
}

// The meeting links of occurrences, each looked for once for all the occurrences of a series:
// they share their texts, which may run to megabytes of notes.
class MeetingLinks {
public:
    std::optional<QUrl> of(const ICalendarOccurrence& occurrence)
    {
        const Texts texts{occurrence.url.constData(),         occurrence.url.size(),
                          occurrence.location.constData(),    occurrence.location.size(),
                          occurrence.description.constData(), occurrence.description.size()};
        for (const auto& [seen, link] : found_)
            if (seen == texts) return link;
        const std::optional<QUrl> link = meetingLinkOf(occurrence.url, occurrence.location, occurrence.description);
        found_.append({texts, link});
        return link;
    }

private:
    using Texts = std::tuple<const QChar*, qsizetype, const QChar*, qsizetype, const QChar*, qsizetype>;
    QList<std::pair<Texts, std::optional<QUrl>>> found_;
};

CalendarEventItem itemOf(const ICalendarOccurrence& occurrence, const CalendarChoice& calendar, MeetingLinks& links)
{
    CalendarEventItem item;
    item.id = occurrence.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : occurrence.id;
    item.title = occurrence.summary.isEmpty() ? untitledEventTitle() : occurrence.summary;
    item.startDate = occurrence.start;
    item.endDate = occurrence.end;
    item.calendarName = calendar.title;
    item.colorComponents = calendar.colorComponents;
    item.meetingURL = links.of(occurrence);
    item.hasAttendees = occurrence.hasAttendees;
    item.calendarID = calendar.id;
    return item;
}

}  // namespace

CalendarLocations CalendarLocations::fromEnvironment(QStringList paths)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {data + QStringLiteral("/evolution/calendar"), config + QStringLiteral("/evolution/sources"),
            std::move(paths)};
}

QList<CalendarFile> findCalendarFiles(const CalendarLocations& locations)
{
    QList<CalendarFile> files;
    addDesktopCalendars(locations, files);
    addChosenCalendars(locations, files);
    return files;
}

// What each calendar file holds, by path: its bytes, read again only when the file's size,
// modification time or inode changes, and its occurrences read for a window a little wider
// than asked, so that the refresh of each minute takes them from here instead of parsing the
// file again. Files are parsed by the calendar reader, those of one reading together. Used by
// one worker at a time.
struct CalendarFileStore::Cache {
    // How far past the asked window a file's occurrences are read.
    static constexpr qint64 kReadAhead = 3600;

    struct Entry {
        qint64 size = -1;
        QDateTime modified;
        quint64 inode = 0;
        // Kept compressed, as the reader takes them: a calendar's text is mostly the same words
        // over and over, and it is parsed again at most once an hour.
        std::optional<QByteArray> bytes;
        qint64 textBytes = 0;  // before compression
        bool parsed = false;
        bool unreadable = false;                  // the reader failed on it: skipped until it changes
        std::optional<ICalendarContent> content;  // none: not a calendar
        QDateTime coveredFrom;
        QDateTime coveredTo;
    };
    QHash<QString, Entry> entries;
    QString program;
    bool toldUnavailable = false;

    Entry& load(const QString& path)
    {
        const QFileInfo info(path);
        struct stat status {};
        const quint64 inode = ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint64(status.st_ino) : 0;
        Entry& entry = entries[path];
        if (entry.size == info.size() && entry.modified == info.lastModified() && entry.inode == inode) return entry;
        entry = Entry();
        entry.size = info.size();
        entry.modified = info.lastModified();
        entry.inode = inode;
        // Read whole, as large as it is, or not at all: nothing but a regular file is opened, so a
        // pipe named like a calendar never holds the reader, and one that grows while read is
        // read again at its next change.
        if (info.size() > kMaxFileBytes) {
            qCWarning(lcCalendarFiles) << "Skipped a calendar file larger than" << kMaxFileBytes << "bytes:" << path;
        } else if (info.isFile() && info.size() == 0) {
            entry.bytes = qCompress(QByteArray(), 1);
        } else if (const std::optional<QByteArray> text = LocalFile::readRegular(path, kMaxFileBytes)) {
            entry.bytes = qCompress(*text, 1);
            entry.textBytes = text->size();
        }
        return entry;
    }

    // Whether what was read of the file does not tell its content for [from, to): it was never
    // parsed, or the window left what was read, or the reader kept too few of its earliest
    // occurrences to know the window's first events, or the reading's shared work ran out
    // inside it.
    static bool needsParse(const Entry& entry, const QDateTime& from, const QDateTime& to)
    {
        if (!entry.bytes || entry.unreadable) return false;
        if (!entry.parsed || from < entry.coveredFrom || to > entry.coveredTo) return true;
        const ICalendarContent* content = entry.content ? &*entry.content : nullptr;
        if (!content || content->cutShort || !content->completeBefore.isValid() || content->completeBefore >= to)
            return false;
        return std::count_if(content->occurrences.cbegin(), content->occurrences.cend(),
                             [&](const ICalendarOccurrence& o) {
                                 return inWindow(o, from, to) && o.start <= content->completeBefore;
                             }) < CalendarFileStore::kMaxEvents;
    }

    // The reader's own rule of overlap: a moment counts where it falls inside the window.
    static bool inWindow(const ICalendarOccurrence& o, const QDateTime& from, const QDateTime& to)
    {
        return o.start < to && (o.end > from || (o.start == o.end && o.start >= from));
    }

    // Parses, together, the files among `files` whose content for [from, to) is not known.
    void parse(const QList<CalendarFile>& files, const QDateTime& from, const QDateTime& to,
               const std::atomic<bool>& cancelled)
    {
        QStringList paths;
        CalendarReaderWire::Request request{from, to.addSecs(kReadAhead), kMaxStepsPerRead, {}};
        qint64 textBytes = 0;
        for (const CalendarFile& file : files) {
            const Entry& entry = load(file.path);
            if (!needsParse(entry, from, to)) continue;
            paths << file.path;
            request.calendars << *entry.bytes;
            textBytes += entry.textBytes;
        }
        if (paths.isEmpty()) return;
        const CalendarReaderProcess::Outcome outcome =
            CalendarReaderProcess::run(program, request, textBytes, cancelled);
        for (qsizetype i = 0; i < outcome.records.size(); ++i) {
            const CalendarReaderWire::Record& record = outcome.records[i];
            Entry& entry = entries[paths[i]];
            entry.coveredFrom = request.from;
            entry.coveredTo = request.to;
            entry.content = record.content;
            // Cut short where the reading's work ran out, spent on the files before it, rather
            // than its own: the next reading, which finds those read, reads it again.
            entry.parsed = !(record.content && record.content->cutShort && record.spent);
            if (!record.content)
                qCWarning(lcCalendarFiles) << "Skipped a file that is not an iCalendar calendar:" << paths[i];
            else if (record.content->cutShort)
                qCWarning(lcCalendarFiles) << "Read only part of a calendar whose repeats take too long:" << paths[i];
        }
        if (outcome.failure.isEmpty() || cancelled) return;
        if (!outcome.started) {
            // Nothing was parsed; the next reading tries again.
            if (!std::exchange(toldUnavailable, true)) qCWarning(lcCalendarFiles).noquote() << outcome.failure;
            return;
        }
        if (outcome.records.size() >= paths.size()) {
            // It failed once every file was answered: what it said stands.
            qCWarning(lcCalendarFiles).noquote() << outcome.failure;
            return;
        }
        // The reader failed on the file it was reading; those after it are read by the next reading.
        const QString& failed = paths[outcome.records.size()];
        qCWarning(lcCalendarFiles).noquote()
            << "Skipped a calendar file the reader failed on:" << failed << "-" << outcome.failure;
        Entry& entry = entries[failed];
        entry.unreadable = true;
        entry.content.reset();
    }

    // The file's content for [from, to), as last parsed: the occurrences that overlap it; none
    // when the file cannot be read or is no calendar. `nextStart` moves to the first start at
    // or after `to` read ahead, where that is earlier.
    std::optional<ICalendarContent> content(const QString& path, const QDateTime& from, const QDateTime& to,
                                            QDateTime& nextStart, const std::atomic<bool>& cancelled) const
    {
        const auto found = entries.constFind(path);
        if (found == entries.cend() || !found->content) return std::nullopt;
        const ICalendarContent& content = *found->content;
        // Past the point where the reader began to leave occurrences out, what it kept says
        // nothing; at that point it kept the file's first ones, as the events are ordered.
        const auto known = [&](const ICalendarOccurrence& o) {
            return !content.completeBefore.isValid() || o.start <= content.completeBefore;
        };
        ICalendarContent within;
        within.name = content.name;
        within.color = content.color;
        for (const ICalendarOccurrence& o : content.occurrences) {
            if (cancelled) return std::nullopt;
            if (!known(o)) continue;
            if (inWindow(o, from, to)) within.occurrences.append(o);
            if (o.start >= to && (!nextStart.isValid() || o.start < nextStart)) nextStart = o.start;
        }
        return within;
    }

    void keepOnly(const QList<CalendarFile>& files)
    {
        QSet<QString> paths;
        for (const CalendarFile& file : files) paths.insert(file.path);
        for (auto entry = entries.begin(); entry != entries.end();)
            entry = paths.contains(entry.key()) ? std::next(entry) : entries.erase(entry);
    }
};

namespace {

CalendarSnapshot readSnapshot(
    const QList<CalendarFile>& files, const CalendarFileStore::Request& request,
    const std::function<std::optional<ICalendarContent>(const QString&, QDateTime& nextStart)>& read,
    const std::atomic<bool>& cancelled)
{
    CalendarSnapshot snapshot;
    // The occurrences of every calendar are looked through; only the soonest are made items.
    std::vector<ICalendarContent> contents;
    SoonestEvents<std::pair<const ICalendarOccurrence*, qsizetype>> soonest(CalendarFileStore::kMaxEvents);
    contents.reserve(std::size_t(files.size()));
    for (const CalendarFile& file : files) {
        if (cancelled) break;
        QDateTime nextStart;
        std::optional<ICalendarContent> content = read(file.path, nextStart);
        if (!content) continue;
        snapshot.anyReadable = true;
        CalendarChoice calendar = file.choice;
        if (!file.titled)
            calendar.title = content->name.isEmpty() ? QFileInfo(file.path).completeBaseName() : content->name;
        if (!file.coloured && content->color) calendar.colorComponents = *content->color;
        snapshot.calendars.append(calendar);
        if (request.excludedCalendarIDs.contains(calendar.id)) continue;
        if (nextStart.isValid() && (!snapshot.nextStart.isValid() || nextStart < snapshot.nextStart))
            snapshot.nextStart = nextStart;
        // The occurrences stay where they are in the kept content: its list's storage moves with it.
        const ICalendarContent& kept = contents.emplace_back(std::move(*content));
        for (const ICalendarOccurrence& occurrence : kept.occurrences) {
            if (cancelled) return snapshot;
            soonest.offer(occurrence.start, {&occurrence, snapshot.calendars.size() - 1});
        }
    }
    MeetingLinks links;
    for (const auto& [occurrence, calendar] : soonest.events())
        snapshot.events.append(itemOf(*occurrence, snapshot.calendars[calendar], links));
    std::stable_sort(snapshot.calendars.begin(), snapshot.calendars.end(), listsBefore);
    return snapshot;
}

// The folders and files whose changes matter: the calendars, the descriptions and the chosen
// folders, and the folders of chosen files (an editor saves by renaming a new file over it), also
// while such a file is missing, so that it is read again once it is back. What is missing is
// waited for in its nearest existing parent.
QList<CalendarWatch> pathsToWatch(const CalendarLocations& locations, const QList<CalendarFile>& files)
{
    QStringList paths{locations.desktopCalendars, locations.desktopSources};
    for (const QString& path : locations.paths) {
        paths << path;
        if (!path.trimmed().isEmpty() && !QFileInfo(path).isDir()) paths << QFileInfo(path).absolutePath();
    }
    for (const QString& folder : QDir(locations.desktopCalendars).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        paths << QDir(locations.desktopCalendars).filePath(folder);
    for (const CalendarFile& file : files) paths << file.path;
    QList<CalendarWatch> watches;
    const auto add = [&](const CalendarWatch& watch) {
        if (!watches.contains(watch)) watches << watch;
    };
    for (const QString& path : paths) {
        if (path.trimmed().isEmpty()) continue;
        if (QFileInfo::exists(path)) {
            add({path, {}});
            continue;
        }
        QString missing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        for (QString parent = QFileInfo(missing).path(); parent != missing; parent = QFileInfo(parent).path()) {
            if (QFileInfo(parent).isDir()) {
                add({parent, QFileInfo(missing).fileName()});
                break;
            }
            missing = parent;
        }
    }
    return watches;
}

}  // namespace

CalendarFileStore::CalendarFileStore(Scheduler& scheduler, CalendarLocations locations, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , locations_(std::move(locations))
    , cache_(std::make_shared<Cache>())
    , cancelled_(std::make_shared<std::atomic<bool>>(false))
    , poll_(
          scheduler, [this] { return watchAll(); }, [this] { look(); })
{
    // One worker, kept: an idle pool thread would otherwise end after half a minute, and the
    // next minute's refresh start a new one.
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);
    cache_->program = CalendarReaderProcess::defaultProgram();
    watcher_->onEvents = [this](const QList<FileWatch::Event>& events) { changed(events); };
}

CalendarFileStore::~CalendarFileStore()
{
    // The worker posts its result to this object; it must be done before the object goes, and
    // stops at its next step.
    *cancelled_ = true;
    pool_.waitForDone();
}

void CalendarFileStore::setPaths(const QStringList& paths) { locations_.paths = paths; }

void CalendarFileStore::refresh(const Request& request)
{
    if (reading_) {
        pending_ = request;
        return;
    }
    start(request);
}

void CalendarFileStore::start(const Request& request)
{
    reading_ = true;
    pool_.start([this, request, locations = locations_, cache = cache_, cancelled = cancelled_] {
        const QList<CalendarFile> files = findCalendarFiles(locations);
        cache->keepOnly(files);
        cache->parse(files, request.from, request.to, *cancelled);
        const CalendarSnapshot snapshot = readSnapshot(
            files, request,
            [&](const QString& path, QDateTime& nextStart) {
                return cache->content(path, request.from, request.to, nextStart, *cancelled);
            },
            *cancelled);
        // What a reading leaves behind goes back to the system: parsing a large calendar takes
        // far more than the window's occurrences kept from it.
        ::malloc_trim(0);
        if (*cancelled) return;
        const QList<CalendarWatch> watch = pathsToWatch(locations, files);
        QMetaObject::invokeMethod(
            this, [this, snapshot, watch] { finished(snapshot, watch); }, Qt::QueuedConnection);
    });
}

void CalendarFileStore::finished(const CalendarSnapshot& snapshot, const QList<CalendarWatch>& watch)
{
    reading_ = false;
    follow(watch);
    if (onSnapshot) onSnapshot(snapshot);
    if (pending_) start(*std::exchange(pending_, std::nullopt));
}

namespace {

// A file's or a folder's own changes, as editors, copies and the desktop's calendar make them.
using Change = FileWatch::Change;
constexpr FileWatch::Changes kChanges = FileWatch::folderListing;
constexpr FileWatch::Changes kFileChanges =
    Change::modified | Change::attributes | Change::selfMoved | Change::selfDeleted;
// An entry arriving in a folder.
constexpr FileWatch::Changes kArrivals = Change::created | Change::movedIn;

}  // namespace

void CalendarFileStore::follow(const QList<CalendarWatch>& watch)
{
    watches_ = watch;
    if (watchAll()) {
        poll_.stop();
        seen_.clear();
        return;
    }
    // What this reading saw is what the looks compare with.
    if (poll_.isActive()) {
        seen_ = seen();
        return;
    }
    const int error = errno;
    seen_ = seen();
    poll_.start(QStringLiteral("The calendar files"), error);
}

bool CalendarFileStore::watchAll()
{
    struct Wanted {
        FileWatch::Changes changes;
        FileWatch::Options options;
    };
    QHash<QString, Wanted> wanted;
    for (const CalendarWatch& w : std::as_const(watches_)) {
        Wanted& what = wanted[w.path];
        if (w.awaited.isEmpty()) {
            what.changes |= kChanges | kFileChanges;
        } else {
            what.changes |= kArrivals;
            what.options |= FileWatch::Option::onlyFolder;
        }
    }
    // A path watched for what it is wanted for stays; the others go, and what is missing comes.
    QSet<QString> kept;
    for (int id : watcher_->watches()) {
        const QString path = watcher_->path(id);
        if (wanted.value(path).changes == watcher_->changes(id))
            kept << path;
        else
            watcher_->remove(id);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (kept.contains(it.key()) || watcher_->add(it.key(), it->changes, it->options) >= 0) continue;
        // No watch to be had: the looks stand in for all. Else gone meanwhile, or not ours to
        // read: the next read looks again.
        if (WatchPoll::isShortage(errno)) return false;
    }
    return true;
}

QList<CalendarFileStore::Seen> CalendarFileStore::seen() const
{
    QList<Seen> seen;
    for (const CalendarWatch& w : watches_) {
        const QString path = w.awaited.isEmpty() ? w.path : w.path + u'/' + w.awaited;
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
            seen << Seen{};
            continue;
        }
        seen << Seen{true, qint64(status.st_size),
                     qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec, quint64(status.st_ino)};
    }
    return seen;
}

void CalendarFileStore::look()
{
    QList<Seen> now = seen();
    const bool changed = now != seen_;
    seen_ = poll_.isActive() ? std::move(now) : QList<Seen>();
    if (changed) reportChange();
}

void CalendarFileStore::changed(const QList<FileWatch::Event>& events)
{
    bool counts = false;
    for (const FileWatch::Event& event : events) {
        // Events were lost; or a watch ended, the file gone or replaced by a rename (the next
        // read watches what is there then); or a file or folder whose every change counts.
        if (event.watch < 0 || event.changes.testFlag(Change::ended) ||
            (watcher_->changes(event.watch) & kFileChanges)) {
            counts = true;
            continue;
        }
        const QString path = watcher_->path(event.watch);
        // A folder above something missing: only the next step towards it counts.
        counts = counts || std::any_of(watches_.cbegin(), watches_.cend(), [&](const CalendarWatch& w) {
                     return w.path == path && w.awaited == event.name;
                 });
    }
    if (counts) reportChange();
}

void CalendarFileStore::reportChange()
{
    if (settle_.isActive()) return;
    settle_ = scheduler_.after(kChangeSettle, [this] {
        if (onFilesChanged) onFilesChanged();
    });
}
