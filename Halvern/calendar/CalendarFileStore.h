#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"
#include "foundation/WatchPoll.h"
#include "platform/FileWatch.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Where the calendar files are: the desktop's own calendars (a folder per calendar holding
// "calendar.ics", described by "<uid>.source" key files), and the files and folders the user
// added.
struct CalendarLocations {
    QString desktopCalendars;  // …/evolution/calendar
    QString desktopSources;    // …/evolution/sources
    QStringList paths;         // .ics files, and folders whose .ics files are calendars

    // The desktop's folders under $XDG_DATA_HOME and $XDG_CONFIG_HOME.
    static CalendarLocations fromEnvironment(QStringList paths);
};

// One calendar file and how the settings list it.
struct CalendarFile {
    QString path;
    CalendarChoice choice;  // title and colour empty when the file itself is to give them
    bool titled = false;    // whether `choice.title` came from a description
    bool coloured = false;  // whether `choice.colorComponents` came from a description
};

// The calendar files at `locations`, in a stable order; disabled desktop calendars and links
// that lead out of a folder are left out.
QList<CalendarFile> findCalendarFiles(const CalendarLocations& locations);

// What the calendar files hold for one window of time.
struct CalendarSnapshot {
    bool anyReadable = false;         // some calendar file could be read
    QList<CalendarChoice> calendars;  // by account, then title
    QList<CalendarEventItem> events;  // at most 8 timed events, in start order
    // The first start at or after the window's end among the occurrences read ahead of it (the
    // next event to enter the window as it moves); invalid when none was read.
    QDateTime nextStart;
};

// What of the disk a calendar read depends on: a file or folder whose changes count (`awaited`
// empty), or the nearest existing folder above one that is missing, in which only the arrival
// of the entry named `awaited` (the next step towards it) counts.
struct CalendarWatch {
    QString path;
    QString awaited;

    friend bool operator==(const CalendarWatch&, const CalendarWatch&) = default;
};

// Reads the calendar files on a worker thread and hands the results to the GUI thread; a
// file is read again only when its size or modification time changed. Watches the files and
// their folders, and reports a burst of changes once. A missing file or folder is waited for
// through its nearest existing parent, so one whose folder was removed and made again is read
// once it is back. While they cannot be watched, their sizes and modification times are looked
// at every WatchPoll::kInterval instead.
class CalendarFileStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEvents = 8;
    static constexpr double kChangeSettle = 0.2;  // seconds a burst of file changes is gathered
    // The repeat steps one reading of every file may take together.
    static constexpr qint64 kMaxStepsPerRead = 500'000;

    struct Request {
        QDateTime from;
        QDateTime to;
        QSet<QString> excludedCalendarIDs;
    };

    CalendarFileStore(Scheduler& scheduler, CalendarLocations locations, QObject* parent = nullptr);
    ~CalendarFileStore() override;

    // The user's files and folders; the next refresh reads them.
    void setPaths(const QStringList& paths);

    // Reads in the background and calls `onSnapshot` on this thread. A request made while one
    // runs is served after it, once, with the latest values.
    void refresh(const Request& request);
    bool isReading() const { return reading_; }
    // Whether the files are followed by inotify (else looked at every WatchPoll::kInterval).
    bool isWatching() const { return !poll_.isActive(); }

    std::function<void(const CalendarSnapshot&)> onSnapshot;
    // Some watched file or folder changed (a burst is reported once).
    std::function<void()> onFilesChanged;

private:
    struct Cache;

    void start(const Request& request);
    void finished(const CalendarSnapshot& snapshot, const QList<CalendarWatch>& watch);
    void follow(const QList<CalendarWatch>& watch);
    void changed(const QList<FileWatch::Event>& events);
    // Adds the watches `watches_` lacks; false when no watch was to be had.
    bool watchAll();
    // While polling: reports a change of the watched paths since the look before.
    void look();
    void reportChange();

    // What a look sees of a watched path: of the path itself, or of the entry it awaits.
    struct Seen {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    QList<Seen> seen() const;

    Scheduler& scheduler_;
    CalendarLocations locations_;
    std::shared_ptr<Cache> cache_;
    std::shared_ptr<std::atomic<bool>> cancelled_;  // set when the store goes: the worker stops
    QThreadPool pool_;
    std::unique_ptr<FileWatch> watcher_ = FileWatch::create();
    QList<CalendarWatch> watches_;
    WatchPoll poll_;
    QList<Seen> seen_;  // while polling: what the look before saw of `watches_`
    TaskHandle settle_;
    bool reading_ = false;
    std::optional<Request> pending_;
};
