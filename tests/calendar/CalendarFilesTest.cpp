#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarService.h"

#include "foundation/VirtualScheduler.h"
#include "support/NoInotifyInstance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How long a test waits at most for the reader's answer: a bound that tells a hang from a reading,
// not a budget. Readings walk long series, and a loaded machine or a sanitized build is slow.
constexpr int kReadingBoundMs = 60000;

// Now, for the service's window: 2 March 2026, 10:00 UTC.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

QString stamp(const QDateTime& time) { return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }

// An event starting `minutes` after now, lasting half an hour.
QString event(const QString& uid, int minutes, const QString& more = {})
{
    const QDateTime start = kNow.addSecs(minutes * 60);
    return QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:%1\r\nDTSTART:%2\r\nDTEND:%3\r\n%4END:VEVENT\r\n")
        .arg(uid, stamp(start), stamp(start.addSecs(1800)), more);
}

QByteArray calendar(const QStringList& events, const QString& header = {})
{
    return (QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva tests//EN\r\n") + header +
            events.join(QString()) + QStringLiteral("END:VCALENDAR\r\n"))
        .toUtf8();
}

// Writes as editors do: a new file renamed over the old one.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    ASSERT_TRUE(file.commit());
}

QStringList titles(const QList<CalendarEventItem>& events)
{
    QStringList out;
    for (const auto& e : events) out << e.title;
    return out;
}

// The warnings logged from its making to its end.
struct WarningsCaught {
    inline static QStringList warnings;
    QtMessageHandler previous = nullptr;  // none: Qt's own
    bool ended = false;

    WarningsCaught()
    {
        warnings.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) warnings << text;
        });
    }
    ~WarningsCaught() { end(); }
    QStringList end()
    {
        if (!std::exchange(ended, true)) qInstallMessageHandler(previous);
        return warnings;
    }
};

// A temporary home with the desktop's calendar folders, a store over it and a service reading it.
struct CalendarHome {
    QTemporaryDir home;
    VirtualScheduler scheduler;
    CalendarLocations locations{
        home.filePath("data/evolution/calendar"), home.filePath("config/evolution/sources"), {}};
    std::unique_ptr<CalendarFileStore> store;
    CalendarService service{scheduler};
    int settingsOpened = 0;

    CalendarHome()
    {
        scheduler.manualClock().setWallStart(kNow);
        QObject::connect(&service, &CalendarService::settingsWanted, [this] { ++settingsOpened; });
    }

    QString path(const QString& relative) const { return home.filePath(relative); }

    void attach()
    {
        store = std::make_unique<CalendarFileStore>(scheduler, locations);
        service.attachStore(store.get());
    }

    // Refreshes and waits for the worker's answer.
    void refresh()
    {
        if (!store) attach();
        service.refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isReading(); }, kReadingBoundMs));
    }
};

}  // namespace

TEST(CalendarFiles, DesktopCalendarsAreNamedAndColouredByTheirDescriptions)
{
    CalendarHome h;
    h.locations.paths = {h.path("chosen"), h.path("single/trip.ics")};
    writeFile(h.path("data/evolution/calendar/system/calendar.ics"), calendar({event("personal", 30)}));
    writeFile(h.path("config/evolution/sources/system-calendar.source"),
              "[Data Source]\nDisplayName=Personal\nEnabled=true\nParent=local-stub\n[Calendar]\nColor=#3465a4\n");
    writeFile(h.path("config/evolution/sources/local-stub.source"), "[Data Source]\nDisplayName=On This Computer\n");
    writeFile(h.path("data/evolution/calendar/1a2b/calendar.ics"), calendar({event("off", 20)}));
    writeFile(h.path("config/evolution/sources/1a2b.source"), "[Data Source]\nDisplayName=Old\nEnabled=false\n");
    writeFile(h.path("data/evolution/calendar/broken/calendar.ics"), calendar({event("broken desc", 25)}));
    writeFile(h.path("config/evolution/sources/broken.source"), "not a key file\n");
    writeFile(h.path("chosen/team.ics"), calendar({event("team", 10)}, "X-WR-CALNAME:Team\r\n"));
    writeFile(h.path("chosen/notes.txt"), calendar({event("not ics", 5)}));
    writeFile(h.path("chosen/garbage.ics"), "BEGIN:VCARD\r\nEND:VCARD\r\n");
    writeFile(h.path("outside/secret.ics"), calendar({event("outside", 15)}));
    ASSERT_TRUE(QFile::link(h.path("outside/secret.ics"), h.path("chosen/link.ics")));
    writeFile(h.path("single/trip.ics"), calendar({event("trip", 40)}));

    h.refresh();
    EXPECT_EQ(h.service.authorizationStatus(), CalendarAuthorization::fullAccess);
    // By account, then title; a description that cannot be read leaves the folder's name.
    QList<std::pair<QString, QString>> listed;
    for (const CalendarChoice& c : h.service.availableCalendars()) listed.append({c.sourceTitle, c.title});
    EXPECT_EQ(listed,
              (QList<std::pair<QString, QString>>{
                  {"On This Computer", "Personal"}, {"Other", "Team"}, {"Other", "broken"}, {"Other", "trip"}}));
    EXPECT_EQ(titles(h.service.events()), (QStringList{"team", "broken desc", "personal", "trip"}));
    const CalendarEventItem personal = h.service.events().at(2);
    EXPECT_EQ(personal.calendarName, "Personal");
    EXPECT_EQ(personal.colorComponents, (ColorComponents{0x34 / 255.0, 0x65 / 255.0, 0xa4 / 255.0, 1.0}));
    EXPECT_EQ(h.service.events().at(0).colorComponents, (ColorComponents{0.22, 0.9, 0.78, 1.0}));

    // Leaving calendars out keeps them listed.
    h.service.setExcludedCalendarIDs({"system-calendar", QFileInfo(h.path("chosen/team.ics")).absoluteFilePath()});
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), (QStringList{"broken desc", "trip"}));
    EXPECT_EQ(h.service.availableCalendars().size(), 4);
}

TEST(CalendarFiles, NineEventsGiveTheEightThatStartFirstAndLinksAreFound)
{
    CalendarHome h;
    h.locations.paths = {h.path("a.ics"), h.path("b.ics")};
    QStringList first, second;
    for (int i = 0; i < 5; ++i) first << event(QStringLiteral("a%1").arg(i), 100 - i * 20);  // 100, 80 … 20
    for (int i = 0; i < 4; ++i) second << event(QStringLiteral("b%1").arg(i), 90 - i * 20);  // 90, 70 … 30
    second << event("late", 3000);                                                           // past the window's end
    second << event("same start as a4", 20,
                    "URL:https://example.com/page\r\n"  // web page in the URL field
                    "DESCRIPTION:https://acme.zoom.us/j/7\r\n");
    writeFile(h.path("a.ics"), calendar(first));
    writeFile(h.path("b.ics"), calendar(second));
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), (QStringList{"a4", "same start as a4", "b3", "a3", "b2", "a2", "b1", "a1"}));
    EXPECT_EQ(h.service.events().at(1).meetingURL, QUrl("https://acme.zoom.us/j/7"));
    EXPECT_FALSE(h.service.events().at(0).meetingURL);
}

TEST(CalendarFiles, WithoutACalendarAccessIsUndecidedAndAskingOpensTheSettings)
{
    CalendarHome h;
    h.locations.paths = {h.path("later.ics")};
    h.refresh();
    EXPECT_EQ(h.service.authorizationStatus(), CalendarAuthorization::notDetermined);
    EXPECT_FALSE(h.service.errorMessage());
    EXPECT_EQ(h.settingsOpened, 0);

    h.service.requestAccess();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.store->isReading(); }, kReadingBoundMs));
    EXPECT_TRUE(h.service.errorMessage());
    EXPECT_EQ(h.settingsOpened, 1);

    writeFile(h.path("later.ics"), calendar({event("found", 5)}));
    h.service.requestAccess();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.store->isReading(); }, kReadingBoundMs));
    EXPECT_EQ(h.service.authorizationStatus(), CalendarAuthorization::fullAccess);
    EXPECT_EQ(titles(h.service.events()), QStringList{"found"});
    EXPECT_EQ(h.settingsOpened, 1);
}

TEST(CalendarFiles, AChangedFileRefreshesAtOnceAndABurstRefreshesOnce)
{
    CalendarHome h;
    h.locations.paths = {h.path("cals")};
    writeFile(h.path("cals/work.ics"), calendar({event("soon", 5)}));
    h.refresh();
    ASSERT_EQ(titles(h.service.events()), QStringList{"soon"});

    QSignalSpy published(&h.service, &CalendarService::eventsChanged);
    const auto settle = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                h.scheduler.advance(CalendarFileStore::kChangeSettle);
                return done();
            },
            kReadingBoundMs);
    };
    // Replaced by rename, as editors save: moved to tomorrow, then back, then a third time.
    writeFile(h.path("cals/work.ics"), calendar({event("tomorrow", 24 * 60)}));
    ASSERT_TRUE(settle([&] { return titles(h.service.events()) == QStringList{"tomorrow"}; }));
    writeFile(h.path("cals/work.ics"), calendar({event("back", 10)}));
    ASSERT_TRUE(settle([&] { return titles(h.service.events()) == QStringList{"back"}; }));
    // A new file in the folder is read too.
    writeFile(h.path("cals/extra.ics"), calendar({event("extra", 1)}));
    ASSERT_TRUE(settle([&] { return titles(h.service.events()) == (QStringList{"extra", "back"}); }));
    EXPECT_EQ(published.size(), 3);
}

TEST(CalendarFiles, AFileWhoseFolderIsRemovedAndMadeAgainIsReadOnceItIsBack)
{
    // The file the settings name, and the folder removed with it ("rm -r").
    const struct {
        const char* file;
        const char* removed;
    } cases[] = {{"cal/work.ics", "cal"}, {"cal/team/work.ics", "cal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CalendarHome h;
        h.locations.paths = {h.path(c.file)};
        writeFile(h.path(c.file), calendar({event("soon", 5)}));
        h.refresh();
        ASSERT_EQ(titles(h.service.events()), QStringList{"soon"});
        const auto settle = [&](const std::function<bool()>& done) {
            return QTest::qWaitFor(
                [&] {
                    h.scheduler.advance(CalendarFileStore::kChangeSettle);
                    return done() && !h.store->isReading();
                },
                kReadingBoundMs);
        };

        ASSERT_TRUE(QDir(h.path(c.removed)).removeRecursively());
        ASSERT_TRUE(settle([&] { return h.service.events().isEmpty(); }));
        // Made again and copied in as "mkdir -p" and "cp" do: in place, not renamed over.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(h.path(c.file)).path()));
        QFile copy(h.path(c.file));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(calendar({event("back", 10)}));
        copy.close();
        EXPECT_TRUE(settle([&] { return titles(h.service.events()) == QStringList{"back"}; }))
            << "still " << titles(h.service.events()).join(", ").toStdString();
    }
}

// A busy desktop may leave the app no inotify instance: the files are looked at slowly instead,
// a look that finds them as they were reports nothing, and one that finds a change has them read.
TEST(CalendarFiles, WithoutAnInotifyInstanceTheFilesArePolledSlowlyAndTheLogSaysWhy)
{
    WarningsCaught caught;
    CalendarHome h;
    // The file the settings name comes later.
    h.locations.paths = {h.path("cals/work.ics")};
    ASSERT_TRUE(QDir().mkpath(h.path("cals")));
    h.attach();
    int changes = 0;
    h.store->onFilesChanged = [&changes, refresh = h.store->onFilesChanged] {
        ++changes;
        refresh();
    };
    {
        NoInotifyInstance none;
        h.refresh();
    }
    const QStringList warnings = caught.end();
    EXPECT_FALSE(h.store->isWatching());
    EXPECT_EQ(warnings.filter("The calendar files cannot be watched").size(), 1) << warnings.join('\n').toStdString();

    // Looks that cannot have the watch either.
    const auto look = [&](double seconds) {
        NoInotifyInstance none;
        h.scheduler.advance(seconds);
    };
    look(WatchPoll::kInterval);
    EXPECT_EQ(changes, 0) << "nothing changed";
    writeFile(h.path("cals/work.ics"), calendar({event("soon", 5)}));
    look(WatchPoll::kInterval - 0.1);
    EXPECT_EQ(changes, 0) << "nothing looks before the poll";
    look(0.2);
    EXPECT_FALSE(h.store->isWatching());
    h.scheduler.advance(CalendarFileStore::kChangeSettle);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.store->isReading(); }, kReadingBoundMs));
    EXPECT_EQ(titles(h.service.events()), QStringList{"soon"});
    EXPECT_TRUE(h.store->isWatching()) << "the reading after the look had the watch";
}

// Each look tries the watch again: once it is had the looks end, and changes come by the watch.
TEST(CalendarFiles, ALookThatHasTheWatchEndsTheLooks)
{
    CalendarHome h;
    h.locations.paths = {h.path("cals/work.ics")};
    ASSERT_TRUE(QDir().mkpath(h.path("cals")));
    {
        NoInotifyInstance none;
        h.refresh();
    }
    ASSERT_FALSE(h.store->isWatching());

    const std::size_t resting = h.scheduler.pendingCount();
    h.scheduler.advance(WatchPoll::kInterval);
    EXPECT_TRUE(h.store->isWatching());
    EXPECT_FALSE(h.store->isReading()) << "a look that finds nothing changed reads nothing";
    EXPECT_EQ(h.scheduler.pendingCount(), resting - 1) << "no looks once watched";

    writeFile(h.path("cals/work.ics"), calendar({event("soon", 5)}));
    // The clock stands still: only the watch can tell of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.scheduler.pendingCount() == resting; }, kReadingBoundMs));
    h.scheduler.advance(CalendarFileStore::kChangeSettle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.store->isReading(); }, kReadingBoundMs));
    EXPECT_EQ(titles(h.service.events()), QStringList{"soon"});
}

TEST(CalendarFiles, OnlyFilesWhoseSizeTimeOrInodeChangedAreReadAgain)
{
    CalendarHome h;
    h.locations.paths = {h.path("one.ics")};
    writeFile(h.path("one.ics"), calendar({event("AAAA", 5)}));
    h.refresh();
    const QDateTime written = QFileInfo(h.path("one.ics")).lastModified();
    const auto setTime = [&](const QDateTime& time) {
        QFile file(h.path("one.ics"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };

    // Rewritten in place at the same size and time: the store keeps what it read.
    {
        QFile file(h.path("one.ics"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(calendar({event("BBBB", 5)}));
    }
    setTime(written);
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), QStringList{"AAAA"});

    setTime(written.addSecs(5));
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), QStringList{"BBBB"});

    // Replaced by another file of the same size and time: a new inode.
    const QDateTime now = QFileInfo(h.path("one.ics")).lastModified();
    writeFile(h.path("one.ics"), calendar({event("CCCC", 5)}));
    setTime(now);
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), QStringList{"CCCC"});
}

TEST(CalendarFiles, EachMinutesRefreshTakesTheOccurrencesFromWhatWasRead)
{
    CalendarHome h;
    h.locations.paths = {h.path("one.ics")};
    writeFile(h.path("one.ics"), calendar({event("SOON", 5), event("LATER", 50)}));
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), (QStringList{"SOON", "LATER"}));
    const QDateTime written = QFileInfo(h.path("one.ics")).lastModified();
    // The file changes behind the store's back (same size, time and inode): a refresh that
    // parsed it again would show the new text.
    {
        QFile file(h.path("one.ics"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(calendar({event("XXXX", 5), event("YYYYY", 50)}));
    }
    {
        QFile file(h.path("one.ics"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // The window moves on: SOON ends 35 minutes from now and leaves it half an hour later.
    for (int minute = 1; minute <= 66; ++minute) {
        h.scheduler.advance(60);
        h.refresh();
    }
    EXPECT_EQ(titles(h.service.events()), QStringList{"LATER"});
}

TEST(CalendarFiles, TheWindowMovesAtItsBoundariesAlone)
{
    CalendarHome h;
    h.locations.paths = {h.path("one.ics")};
    // SOON leaves the window half an hour after its end, 65 minutes from now; FAR, two days and
    // ten minutes ahead, enters it 40 minutes from now.
    writeFile(h.path("one.ics"), calendar({event("SOON", 5), event("FAR", 2 * 24 * 60 + 10)}));
    h.refresh();
    h.service.setFollowsClock(true);
    EXPECT_EQ(titles(h.service.events()), QStringList{"SOON"});
    int published = 0;
    QObject::connect(&h.service, &CalendarService::eventsChanged, [&] { ++published; });
    const auto waitForTheStore = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !h.store->isReading(); }, kReadingBoundMs));
    };

    EXPECT_EQ(h.scheduler.pendingCount(), 1u) << "one deadline";
    h.scheduler.advance(40 * 60 - 1);
    EXPECT_EQ(published, 0) << "nothing is read between boundaries";
    h.scheduler.advance(1.1);
    waitForTheStore();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(titles(h.service.events()), (QStringList{"SOON", "FAR"})) << "on time";

    h.scheduler.advance(25 * 60 - 1.2);
    EXPECT_EQ(published, 1);
    h.scheduler.advance(1.1);
    waitForTheStore();
    EXPECT_EQ(titles(h.service.events()), QStringList{"FAR"});
    EXPECT_EQ(published, 2);

    // Nothing left to enter or leave: the window waits an hour, as far as the file was read ahead.
    h.scheduler.advance(3600 - 1);
    EXPECT_EQ(published, 2);
    h.scheduler.advance(1.1);
    waitForTheStore();
    EXPECT_EQ(published, 3);
    EXPECT_EQ(titles(h.service.events()), QStringList{"FAR"});

    h.service.setFollowsClock(false);
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
}

// 1,500 events repeating every 25 minutes, each 20 s long and a second after the one before
// it: one starts every second.
TEST(CalendarFiles, ARepeatBombShowsItsFirstEventsWhereverTheWindowIs)
{
    CalendarHome h;
    h.locations.paths = {h.path("bomb.ics")};
    QStringList events;
    for (int i = 0; i < 1500; ++i) {
        events << QStringLiteral(
                      "BEGIN:VEVENT\r\nUID:b%1\r\nSUMMARY:b%1\r\nDTSTART:%2\r\nDURATION:PT20S\r\n"
                      "RRULE:FREQ=MINUTELY;INTERVAL=25\r\nEND:VEVENT\r\n")
                      .arg(i)
                      .arg(stamp(kNow.addDays(-1).addSecs(i)));
    }
    writeFile(h.path("bomb.ics"), calendar(events));

    for (const qint64 later : {0, 60, 3 * 3600, 3 * 3600 + 60}) {
        SCOPED_TRACE(later);
        h.scheduler.manualClock().setWallStart(kNow.addSecs(later));
        h.refresh();
        const QDateTime from = h.scheduler.clock().wallNow().addSecs(-qint64(CalendarService::kWindowLookBack));
        const QList<CalendarEventItem> shown = h.service.events();
        ASSERT_EQ(shown.size(), CalendarFileStore::kMaxEvents);
        // The first to start of those still running when the window begins, one a second.
        for (qsizetype i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].startDate, from.addSecs(-19 + i));
    }

    // Its events leave the window every second; the window moves once a minute.
    h.service.setFollowsClock(true);
    h.scheduler.advance(CalendarService::kShortestWindowWait - 1);
    EXPECT_FALSE(h.store->isReading());
    h.scheduler.advance(1.1);
    EXPECT_TRUE(h.store->isReading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.store->isReading(); }, kReadingBoundMs));
    h.service.setFollowsClock(false);
}

// A series that repeats every minute, whose notes run to 5 MB, read in the store's worker: its
// meeting link is looked for once, not for each of its thousands of occurrences, so that a
// reading ends in moments and a store that goes, as the app quits, does not wait on one.
TEST(CalendarFiles, ASeriesWithHugeNotesIsReadInMomentsAndItsStoreGoesAtOnce)
{
    CalendarHome h;
    h.locations.paths = {h.path("minutely.ics")};
    // Folded into lines of 75 characters, as calendar programs write them.
    const QString unfolded =
        QStringLiteral("DESCRIPTION:Join at https://meet.google.com/abc-defg-hij ") + QString(5 << 20, u'x');
    QString notes;
    for (qsizetype at = 0; at < unfolded.size(); at += 75) {
        if (at > 0) notes += QStringLiteral("\r\n ");
        notes += QStringView(unfolded).mid(at, 75);
    }
    const auto write = [&](const QString& title) {
        writeFile(h.path("minutely.ics"),
                  calendar({QStringLiteral("BEGIN:VEVENT\r\nUID:minutely\r\nSUMMARY:%1\r\nDTSTART:%2\r\n"
                                           "DURATION:PT1M\r\nRRULE:FREQ=MINUTELY\r\n%3\r\nEND:VEVENT\r\n")
                                .arg(title, stamp(kNow.addDays(-1)), notes)}));
    };
    write(QStringLiteral("Stand-up"));
    QElapsedTimer reading;
    reading.start();
    h.refresh();
    EXPECT_LT(reading.elapsed(), 2000);
    const QList<CalendarEventItem> shown = h.service.events();
    ASSERT_EQ(shown.size(), CalendarFileStore::kMaxEvents);
    EXPECT_EQ(shown.front().meetingURL, QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij")));

    // Another reading under way when the store goes.
    write(QStringLiteral("Stand-up moved"));
    h.service.refresh();
    ASSERT_TRUE(h.store->isReading());
    QElapsedTimer going;
    going.start();
    h.service.attachStore(nullptr);
    h.store.reset();
    EXPECT_LT(going.elapsed(), 1000);
}

// Three calendars whose series are walked hour by hour since 2000 use up a reading's work
// before a daily meeting's calendar is read; the next reading, with those read already, reads it.
TEST(CalendarFiles, ACalendarTheOthersLeftNoWorkForIsReadByTheNextReading)
{
    CalendarHome h;
    QStringList endless;
    for (int i = 0; i < 5; ++i) {
        endless << QStringLiteral(
                       "BEGIN:VEVENT\r\nUID:s%1\r\nSUMMARY:s%1\r\nDTSTART:20000101T000000Z\r\nDURATION:PT1S\r\n"
                       "RRULE:FREQ=HOURLY;COUNT=100000000\r\nEND:VEVENT\r\n")
                       .arg(i);
    }
    for (const char* name : {"a.ics", "b.ics", "c.ics"}) {
        writeFile(h.path(name), calendar(endless));
        h.locations.paths << h.path(name);
    }
    // Began yesterday: today's meeting comes from its rule alone.
    writeFile(h.path("standup.ics"), calendar({event("standup", 5 - 24 * 60, "RRULE:FREQ=DAILY\r\n")}));
    h.locations.paths << h.path("standup.ics");

    h.refresh();
    ASSERT_FALSE(titles(h.service.events()).contains("standup")) << "the reading's work ran out before it";
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), (QStringList{"standup", "standup"}));
}

// The calendar reader the stores made meanwhile start: the script at `path` in place of the real
// one, or, without a script, a reader that is not there.
struct ReaderInPlace {
    QByteArray real = qgetenv("LUMEVA_CALENDAR_READER");

    explicit ReaderInPlace(const QString& path, const QByteArray& script = {})
    {
        qputenv("LUMEVA_CALENDAR_READER", path.toUtf8());
        if (script.isNull()) return;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    ~ReaderInPlace() { qputenv("LUMEVA_CALENDAR_READER", real); }
};

// A reader that crashes on a calendar leaves that one out until it changes; those after it are
// read by the next reading; one that fails after its last answer loses nothing; one that answers
// without end is stopped; a reader that cannot start is said once and tried again.
TEST(CalendarFiles, ACalendarTheReaderFailsOnIsLeftOutUntilItChanges)
{
    WarningsCaught caught;
    CalendarHome h;
    h.locations.paths = {h.path("a.ics"), h.path("b.ics")};
    writeFile(h.path("a.ics"), calendar({event("AAAA", 5)}));
    writeFile(h.path("b.ics"), calendar({event("BBBB", 6)}));
    const QString mended = h.path("mended");
    {
        // Crashes until it is mended, then is the real reader.
        const ReaderInPlace reader(h.path("reader"), "[ -e '" + mended.toUtf8() + "' ] && exec '" +
                                                         qgetenv("LUMEVA_CALENDAR_READER") + "'\nkill -SEGV $$\n");
        h.attach();
    }
    h.refresh();
    EXPECT_TRUE(h.service.events().isEmpty());
    EXPECT_EQ(caught.warnings.filter("Skipped a calendar file the reader failed on").filter("a.ics").size(), 1)
        << caught.warnings.join('\n').toStdString();

    writeFile(mended, "");
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), QStringList{"BBBB"}) << "a.ics stays out, b.ics is read";
    writeFile(h.path("a.ics"), calendar({event("AAAA", 5), event("CCCC", 7)}));
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), (QStringList{"AAAA", "BBBB", "CCCC"}));

    // One that fails once it has answered every calendar: what it said stands.
    CalendarHome late;
    late.locations.paths = {h.path("a.ics"), h.path("b.ics")};
    {
        const ReaderInPlace reader(h.path("late-reader"), "'" + qgetenv("LUMEVA_CALENDAR_READER") + "'\nexit 3\n");
        late.attach();
    }
    late.refresh();
    EXPECT_EQ(titles(late.service.events()), (QStringList{"AAAA", "BBBB", "CCCC"}));
    EXPECT_EQ(caught.warnings.filter("the calendar reader ended with 3").size(), 1)
        << caught.warnings.join('\n').toStdString();

    // One that answers without end is stopped once its answer passes what the calendars could make.
    CalendarHome endless;
    endless.locations.paths = {h.path("b.ics")};
    {
        const ReaderInPlace reader(h.path("endless-reader"), "exec yes\n");
        endless.attach();
    }
    endless.refresh();
    EXPECT_TRUE(endless.service.events().isEmpty());
    EXPECT_EQ(caught.warnings.filter("the calendar reader answered more than").filter("b.ics").size(), 1)
        << caught.warnings.join('\n').toStdString();

    CalendarHome missing;
    missing.locations.paths = {h.path("b.ics")};
    {
        const ReaderInPlace reader(h.path("no-such-reader"));
        missing.attach();
    }
    missing.refresh();
    missing.refresh();
    const QStringList warnings = caught.end();
    EXPECT_TRUE(missing.service.events().isEmpty());
    EXPECT_EQ(warnings.filter("the calendar reader cannot be started").size(), 1) << warnings.join('\n').toStdString();
}

// A store that goes while its reader works (the app quitting) stops the reader and goes at once.
TEST(CalendarFiles, APipeAnEmptyFileAndAFolderNamedLikeCalendarsAreSkippedAndTheRestRead)
{
    CalendarHome h;
    h.locations.paths = {h.path("pipe.ics"), h.path("empty.ics"), h.path("folder.ics"), h.path("b.ics")};
    ASSERT_EQ(mkfifo(QFile::encodeName(h.path("pipe.ics")).constData(), 0600), 0);
    writeFile(h.path("empty.ics"), "");
    ASSERT_TRUE(QDir(h.path("")).mkpath(QStringLiteral("folder.ics")));
    writeFile(h.path("b.ics"), calendar({event("BBBB", 6)}));
    h.attach();
    h.refresh();
    EXPECT_EQ(titles(h.service.events()), QStringList{"BBBB"}) << "no writer ever opens the pipe";
}

TEST(CalendarFiles, AStoreThatGoesStopsItsReader)
{
    CalendarHome h;
    h.locations.paths = {h.path("a.ics")};
    writeFile(h.path("a.ics"), calendar({event("AAAA", 5)}));
    const QString pidFile = h.path("reader.pid");
    {
        const ReaderInPlace reader(h.path("reader"), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
        h.attach();
    }
    h.service.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, kReadingBoundMs));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pid = file.readAll().trimmed();

    QElapsedTimer going;
    going.start();
    h.service.attachStore(nullptr);
    h.store.reset();
    EXPECT_LT(going.elapsed(), 2000);
    EXPECT_FALSE(QFileInfo::exists("/proc/" + pid)) << "the reader was stopped and reaped";
}

TEST(CalendarFiles, LocationsComeFromTheXdgFolders)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("d").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("c").toUtf8());
    const CalendarLocations locations = CalendarLocations::fromEnvironment({"/x.ics"});
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(locations.desktopCalendars, home.filePath("d/evolution/calendar"));
    EXPECT_EQ(locations.desktopSources, home.filePath("c/evolution/sources"));
    EXPECT_EQ(locations.paths, QStringList{"/x.ics"});
}
