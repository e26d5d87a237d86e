// The island's calendar against the desktop's real calendar server: events written through
// the server's client library, as a calendar program writes them, reach the island through the
// server's change reports.

#include "EdsTestServer.h"

#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarService.h"
#include "calendar/MeetingLink.h"
#include "calendar/ServerCalendarExpander.h"
#include "platform/CalendarServer.h"
#include "platform/eds/GLibMainLoop.h"
#include "platform/eds/MailProviders.h"
#include "sensing/PermissionsService.h"
#include "shell/calendar/CalendarActivityView.h"
#include "support/AppModelHarness.h"

#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kWaitMs = 10000;

#define SKIP_WITHOUT_EDS()                                      \
    if (const auto failure = EdsTestServer::shared().failure()) \
    GTEST_SKIP() << "No calendar server to test against: " << failure->toStdString()

QByteArray serverTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// A calendar program: writes to the server's calendars through its client library.
class CalendarWriter {
public:
    CalendarWriter() { registry_ = e_source_registry_new_sync(nullptr, nullptr); }
    ~CalendarWriter()
    {
        for (ECalClient* client : clients_) g_object_unref(client);
        if (registry_) g_object_unref(registry_);
    }

    bool isReady() const { return registry_ != nullptr; }
    ESourceRegistry* registry() const { return registry_; }

    // Adds the event to the calendar `sourceUid`; returns its UID, empty on failure.
    QString add(const QString& sourceUid, const QByteArray& vevent)
    {
        ECalClient* client = open(sourceUid);
        if (!client) return {};
        ICalComponent* component = i_cal_component_new_from_string(vevent.constData());
        if (!component) return {};
        gchar* uid = nullptr;
        GError* error = nullptr;
        e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
        g_object_unref(component);
        if (error) {
            ADD_FAILURE() << "create: " << error->message;
            g_error_free(error);
        }
        const QString result = QString::fromUtf8(uid);
        g_free(uid);
        return result;
    }

    // Gives the calendar `sourceUid` the zone `vtimezone`, as a program that writes an event in
    // a zone of its own does first.
    bool addZone(const QString& sourceUid, const QByteArray& vtimezone)
    {
        ECalClient* client = open(sourceUid);
        ICalComponent* component = client ? i_cal_component_new_from_string(vtimezone.constData()) : nullptr;
        if (!component) return false;
        ICalTimezone* zone = i_cal_timezone_new();
        i_cal_timezone_set_component(zone, component);
        GError* error = nullptr;
        const bool added = e_cal_client_add_timezone_sync(client, zone, nullptr, &error);
        if (error) {
            ADD_FAILURE() << "add zone: " << error->message;
            g_error_free(error);
        }
        g_object_unref(component);
        g_object_unref(zone);
        return added;
    }

    bool remove(const QString& sourceUid, const QString& uid)
    {
        ECalClient* client = open(sourceUid);
        GError* error = nullptr;
        const bool removed =
            client && e_cal_client_remove_object_sync(client, uid.toUtf8().constData(), nullptr, E_CAL_OBJ_MOD_ALL,
                                                      E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
        if (error) g_error_free(error);
        return removed;
    }

    // A new local calendar named and coloured so; returns its uid.
    QString addCalendar(const char* name, const char* color)
    {
        ESource* source = e_source_new(nullptr, nullptr, nullptr);
        e_source_set_parent(source, "local-stub");
        e_source_set_display_name(source, name);
        auto* calendar = static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(calendar), "local");
        e_source_selectable_set_color(calendar, color);
        GError* error = nullptr;
        const bool committed = e_source_registry_commit_source_sync(registry_, source, nullptr, &error);
        if (error) {
            ADD_FAILURE() << "commit: " << error->message;
            g_error_free(error);
        }
        const QString uid = committed ? QString::fromUtf8(e_source_get_uid(source)) : QString();
        g_object_unref(source);
        return uid;
    }

    void setEnabled(const QString& sourceUid, bool enabled)
    {
        ESource* source = e_source_registry_ref_source(registry_, sourceUid.toUtf8().constData());
        ASSERT_TRUE(source);
        e_source_set_enabled(source, enabled);
        e_source_write_sync(source, nullptr, nullptr);
        g_object_unref(source);
    }

private:
    ECalClient* open(const QString& sourceUid)
    {
        ESource* source = e_source_registry_ref_source(registry_, sourceUid.toUtf8().constData());
        if (!source) return nullptr;
        // Not waiting for "connected": a local calendar never says so.
        EClient* client =
            e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr);
        g_object_unref(source);
        if (client) clients_.push_back(E_CAL_CLIENT(client));
        return client ? E_CAL_CLIENT(client) : nullptr;
    }

    ESourceRegistry* registry_ = nullptr;
    std::vector<ECalClient*> clients_;
};

QByteArray vevent(const QByteArray& uid, const QByteArray& summary, const QDateTime& start, int minutes,
                  const QByteArray& extra = {})
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:" + serverTime(QDateTime::currentDateTimeUtc()) +
           "\r\nSUMMARY:" + summary + "\r\nDTSTART:" + serverTime(start) +
           "\r\nDTEND:" + serverTime(start.addSecs(minutes * 60)) + "\r\n" + extra + "END:VEVENT\r\n";
}

std::optional<CalendarEventItem> eventTitled(const CalendarService& calendar, const QString& title)
{
    const QList<CalendarEventItem> events = calendar.events();
    const auto found = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.title == title; });
    if (found == events.end()) return std::nullopt;
    return *found;
}

std::optional<CalendarChoice> calendarWithID(const CalendarService& calendar, const QString& id)
{
    const QList<CalendarChoice> calendars = calendar.availableCalendars();
    const auto found = std::find_if(calendars.begin(), calendars.end(), [&](const auto& c) { return c.id == id; });
    if (found == calendars.end()) return std::nullopt;
    return *found;
}

// The app's calendar on the real server, reading the calendar files of the server's home as
// well, on a clock at the real time.
struct CalendarOnServer {
    CalendarOnServer()
        : server(CalendarServer::create(expander))
        , harness({.calendar = server.get()})
        , files(harness.scheduler, {EdsTestServer::shared().home() + "/data/evolution/calendar",
                                    EdsTestServer::shared().home() + "/config/evolution/sources",
                                    {}})
    {
        // The real time, in whole seconds as the events are written.
        harness.scheduler.manualClock().setWallStart(QDateTime::fromSecsSinceEpoch(
            QDateTime::currentSecsSinceEpoch() - qint64(harness.scheduler.clock().continuous()), Qt::UTC));
        calendar().attachStore(&files);
        calendar().refresh();
    }
    ~CalendarOnServer() { calendar().attachStore(nullptr); }

    CalendarService& calendar() { return harness.model.services().calendar(); }
    // Waits for `condition`, the app's clock following the real one meanwhile: what the app
    // does after a delay (re-reading the calendar files a moment after they change, as a
    // source is disabled) happens as it would in the app, however slowly the server answers.
    bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer real;
        real.start();
        double followed = 0;
        return QTest::qWaitFor(
            [&] {
                const double now = double(real.elapsed()) / 1000;
                harness.scheduler.advance(now - followed);
                followed = now;
                return condition();
            },
            kWaitMs);
    }
    QDateTime now() const { return harness.scheduler.clock().wallNow(); }

    ServerCalendarExpander expander;
    std::unique_ptr<CalendarServer> server;
    AppModelHarness harness;
    CalendarFileStore files;
};

}  // namespace

TEST(CalendarOnEds, GLibSignalsArriveOnQtsOwnLoop)
{
    // Qt runs its event loop on GLib's main context here, so the server's replies and change
    // signals need no loop of their own and no polling.
    ASSERT_TRUE(QAbstractEventDispatcher::instance());
    EXPECT_TRUE(GLibMainLoop::runsOnThisThread()) << QAbstractEventDispatcher::instance()->metaObject()->className();
}

namespace {

// The server's mail provider modules mapped into this process.
QStringList mappedMailProviders()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList providers;
    if (!maps.open(QIODevice::ReadOnly)) return providers;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/camel-providers/")) providers.append(QString::fromLocal8Bit(line.mid(line.indexOf('/'))));
    }
    providers.removeDuplicates();
    return providers;
}

}  // namespace

// The island reads calendars, never mail: once its calendars are read, the server's mail providers
// are not in the process (nor is its mail library in the program's: see ProgramOnEds).
TEST(CalendarOnEds, TheServersMailProvidersStayOut)
{
    SKIP_WITHOUT_EDS();
    if (!mappedMailProviders().isEmpty()) GTEST_SKIP() << "a source was made earlier in this process";
    CalendarOnServer app;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return calendarWithID(app.calendar(), QStringLiteral("system-calendar")).has_value(); }, kWaitMs))
        << "the server's own calendar is listed";
    const QStringList providers = mappedMailProviders();
    EXPECT_TRUE(providers.isEmpty()) << providers.join(QStringLiteral(", ")).toStdString();
}

// Where no calendar or address book was asked for, the variable goes all the same, its empty
// folder with it; a folder the user named themselves stays theirs.
TEST(CalendarOnEds, TheVariableGoesWhereNoSourceWasAskedForAndTheUsersOwnStays)
{
    MailProviders::keepOut();
    const QString folder = qEnvironmentVariable("EDS_CAMEL_PROVIDER_DIR");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());
    MailProviders::takeBack();
    EXPECT_FALSE(qEnvironmentVariableIsSet("EDS_CAMEL_PROVIDER_DIR"));
    EXPECT_FALSE(QDir(folder).exists());

    qputenv("EDS_CAMEL_PROVIDER_DIR", "/opt/mail/providers");
    MailProviders::keepOut();
    MailProviders::takeBack();
    EXPECT_EQ(qgetenv("EDS_CAMEL_PROVIDER_DIR"), QByteArray("/opt/mail/providers"));
    qunsetenv("EDS_CAMEL_PROVIDER_DIR");
}

TEST(CalendarOnEds, AMeetingAddedAndRemovedWhileRunningComesAndGoes)
{
    SKIP_WITHOUT_EDS();
    CalendarWriter writer;
    ASSERT_TRUE(writer.isReady());
    CalendarOnServer app;
    PermissionsService permissions(app.harness.scheduler, PermissionsService::Desktop{nullptr, &app.calendar(), {}});
    permissions.startWatching();  // as the settings' permission rows do

    ASSERT_TRUE(QTest::qWaitFor([&] { return app.calendar().hasFullAccess(); }, kWaitMs));
    EXPECT_EQ(permissions.status(PermissionsService::Kind::calendar), PermissionsService::Status::granted)
        << "access reads granted while the server answers";
    const auto personal = calendarWithID(app.calendar(), QStringLiteral("system-calendar"));
    ASSERT_TRUE(personal) << "the server's own calendar is listed";
    EXPECT_EQ(personal->title, QStringLiteral("Personal"));

    const QString uid =
        writer.add(QStringLiteral("system-calendar"), vevent("weekly-sync", "Weekly sync", app.now().addSecs(180), 30,
                                                             "LOCATION:https://example.zoom.us/j/123456789\r\n"));
    ASSERT_FALSE(uid.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventTitled(app.calendar(), "Weekly sync").has_value(); }, kWaitMs))
        << "the server reported the new event";

    const auto meeting = app.calendar().imminentMeeting(app.now());
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->title, QStringLiteral("Weekly sync"));
    EXPECT_EQ(meeting->calendarName, QStringLiteral("Personal"));
    ASSERT_TRUE(meeting->meetingURL);
    EXPECT_TRUE(hostIsWithinDomain(meeting->meetingURL->host(), "zoom.us"));
    EXPECT_FALSE(meeting->isJoinable(app.now())) << "three minutes ahead";
    EXPECT_TRUE(meeting->isJoinable(app.now().addSecs(70))) << "Join two minutes before";
    const CalendarBoardPlan card = calendarBoardPlan(app.calendar(), app.now());
    ASSERT_TRUE(card.hero) << "the calendar card leads with the meeting";
    EXPECT_EQ(card.hero->title, QStringLiteral("Weekly sync"));
    const QList<CalendarEventItem> events = app.calendar().events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.title == "Weekly sync"; }), 1)
        << "the Personal calendar is the server's, not read from its file as well";

    ASSERT_TRUE(writer.remove(QStringLiteral("system-calendar"), uid));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !eventTitled(app.calendar(), "Weekly sync"); }, kWaitMs))
        << "the removal reached the island";
    EXPECT_FALSE(app.calendar().imminentMeeting(app.now()));
}

TEST(CalendarOnEds, RepeatsAreExpandedByTheServerAndAllDayEventsLeftOut)
{
    SKIP_WITHOUT_EDS();
    CalendarWriter writer;
    ASSERT_TRUE(writer.isReady());
    CalendarOnServer app;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.calendar().hasFullAccess(); }, kWaitMs));

    // Daily since a week ago, an hour from now each day: today's and tomorrow's fall in the window.
    const QDateTime firstStart = app.now().addDays(-7).addSecs(3600);
    ASSERT_FALSE(
        writer.add("system-calendar", vevent("daily-standup", "Daily standup", firstStart, 15, "RRULE:FREQ=DAILY\r\n"))
            .isEmpty());
    const QByteArray today = app.now().toUTC().date().toString("yyyyMMdd").toLatin1();
    ASSERT_FALSE(writer
                     .add("system-calendar", "BEGIN:VEVENT\r\nUID:holiday\r\nDTSTAMP:" + serverTime(app.now()) +
                                                 "\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:" + today +
                                                 "\r\nEND:VEVENT\r\n")
                     .isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto events = app.calendar().events();
            return std::count_if(events.begin(), events.end(),
                                 [](const auto& e) { return e.title == "Daily standup"; }) == 2;
        },
        kWaitMs))
        << "today's and tomorrow's occurrences";
    const QList<CalendarEventItem> events = app.calendar().events();
    QList<CalendarEventItem> standups;
    std::copy_if(events.begin(), events.end(), std::back_inserter(standups),
                 [](const auto& e) { return e.title == "Daily standup"; });
    EXPECT_EQ(standups[0].startDate, app.now().addSecs(3600).toUTC());
    EXPECT_EQ(standups[1].startDate, app.now().addDays(1).addSecs(3600).toUTC());
    EXPECT_NE(standups[0].id, standups[1].id) << "each occurrence has an id of its own";
    EXPECT_FALSE(eventTitled(app.calendar(), "Holiday")) << "all-day events are left out";

    writer.remove("system-calendar", "daily-standup");
    writer.remove("system-calendar", "holiday");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !eventTitled(app.calendar(), "Daily standup"); }, kWaitMs));
}

// A meeting written in a zone only the server knows (its name known to no system) is read in
// that zone: the server is asked for it.
TEST(CalendarOnEds, AnEventInAZoneOnlyTheServerKnowsIsReadInIt)
{
    SKIP_WITHOUT_EDS();
    CalendarWriter writer;
    ASSERT_TRUE(writer.isReady());
    CalendarOnServer app;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.calendar().hasFullAccess(); }, kWaitMs));

    ASSERT_TRUE(writer.addZone("system-calendar",
                               "BEGIN:VTIMEZONE\r\nTZID:Lumeva Test Zone\r\nBEGIN:STANDARD\r\n"
                               "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0500\r\n"
                               "TZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"));
    // An hour from now, written as the zone's wall time.
    const QDateTime start = app.now().addSecs(3600).toUTC();
    const QByteArray wall = start.addSecs(5 * 3600).toString("yyyyMMdd'T'HHmmss").toLatin1();
    const QByteArray end = start.addSecs(5 * 3600 + 1800).toString("yyyyMMdd'T'HHmmss").toLatin1();
    ASSERT_FALSE(writer
                     .add("system-calendar", "BEGIN:VEVENT\r\nUID:zoned\r\nDTSTAMP:" + serverTime(app.now()) +
                                                 "\r\nSUMMARY:Zoned call\r\nDTSTART;TZID=Lumeva Test Zone:" + wall +
                                                 "\r\nDTEND;TZID=Lumeva Test Zone:" + end + "\r\nEND:VEVENT\r\n")
                     .isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventTitled(app.calendar(), "Zoned call").has_value(); }, kWaitMs));
    EXPECT_EQ(eventTitled(app.calendar(), "Zoned call")->startDate, start);
    writer.remove("system-calendar", "zoned");
}

TEST(CalendarOnEds, CalendarsAddedLaterAreNamedAndColouredFromTheirSourceAndGoWhenDisabled)
{
    SKIP_WITHOUT_EDS();
    CalendarWriter writer;
    ASSERT_TRUE(writer.isReady());
    CalendarOnServer app;
    ASSERT_TRUE(app.waitFor([&] { return app.calendar().hasFullAccess(); }));

    const QString work = writer.addCalendar("Work", "#ff8000");
    ASSERT_FALSE(work.isEmpty());
    ASSERT_TRUE(app.waitFor([&] { return calendarWithID(app.calendar(), work).has_value(); }));
    const CalendarChoice choice = *calendarWithID(app.calendar(), work);
    EXPECT_EQ(choice.title, QStringLiteral("Work"));
    EXPECT_EQ(choice.sourceTitle, QStringLiteral("On This Computer"));
    EXPECT_NEAR(choice.colorComponents[0], 1.0, 0.01);
    EXPECT_NEAR(choice.colorComponents[1], 128 / 255.0, 0.01);
    EXPECT_NEAR(choice.colorComponents[2], 0.0, 0.01);

    ASSERT_FALSE(writer.add(work, vevent("review", "Design review", app.now().addSecs(1800), 60)).isEmpty());
    ASSERT_TRUE(app.waitFor([&] { return eventTitled(app.calendar(), "Design review").has_value(); }));
    EXPECT_EQ(eventTitled(app.calendar(), "Design review")->colorComponents, choice.colorComponents);

    // Excluded in the settings: still listed, its events left out.
    app.harness.settings.setExcludedCalendarIDs({work});
    ASSERT_TRUE(app.waitFor([&] { return !eventTitled(app.calendar(), "Design review"); }));
    EXPECT_TRUE(calendarWithID(app.calendar(), work));
    app.harness.settings.setExcludedCalendarIDs({});
    ASSERT_TRUE(app.waitFor([&] { return eventTitled(app.calendar(), "Design review").has_value(); }));

    // The server lets the calendar go, and its files, read once it is no longer served, hold it
    // as disabled: the files are read again once the registry has written them.
    writer.setEnabled(work, false);
    EXPECT_TRUE(app.waitFor([&] { return !calendarWithID(app.calendar(), work); }));
    EXPECT_FALSE(eventTitled(app.calendar(), "Design review"));
}
