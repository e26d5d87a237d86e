// The desktop server's client libraries come into the process when their work first comes, not
// with the program: the address book's with the first lookup. The calendars need none of them.

#include "platform/AddressBookPhotos.h"
#include "platform/CalendarServer.h"
#include "support/PrivateSessionBus.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

// GLib's headers name struct fields `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

namespace {

bool libraryMapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

bool addressBookLibraryMapped() { return libraryMapped("libebook-1.2"); }

// A session bus of the test's own with a temporary home, and GLib's connection to it, which the
// servers' clients take. That connection outlives the bus here: its closing must not end the
// test's process.
class ServerSession {
public:
    ServerSession()
        : bus_(PrivateSessionBus::Home::temporary)
    {
        if (!bus_.isRunning()) return;
        connection_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        if (connection_) g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
    }

    // Why there is no bus of the test's own; empty when there is.
    QString noBus() const
    {
        if (bus_.isRunning()) return {};
        return bus_.error().isEmpty() ? QStringLiteral("it did not start") : bus_.error();
    }
    bool glibConnected() const { return connection_ != nullptr; }

private:
    PrivateSessionBus bus_;
    std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> connection_{nullptr, g_object_unref};
};

// An expander that answers every calendar with what it was told to.
struct AnsweringExpander final : CalendarExpander {
    QList<ServerCalendarEvent> events;
    int asked = 0;
    void expand(const QByteArray&, const QDateTime&, const QDateTime&, Done done) override
    {
        ++asked;
        done(events);
    }
};

// On a bus of its own with a temporary home, where the calendar server it starts holds only its
// own calendars: they are followed, and their events read, over the bus alone.
TEST(CalendarServerOnEds, FollowsTheCalendarsWithoutAnyOfTheServersLibraries)
{
    const ServerSession session;
    if (const QString why = session.noBus(); !why.isEmpty())
        GTEST_SKIP() << "no session bus of the test's own: " << why.toStdString();
    if (libraryMapped("libedataserver-1.2")) GTEST_SKIP() << "an earlier test loaded the server's libraries";
    AnsweringExpander expander;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    expander.events = {{"standup", "Standup", now.addSecs(600), now.addSecs(900), {}, {}, {}, true}};
    const std::unique_ptr<CalendarServer> server = CalendarServer::create(expander);
    QSignalSpy changed(server.get(), &CalendarServer::changed);
    server->follow(now, now.addDays(2));
    EXPECT_EQ(server->state(), CalendarServer::State::connecting);
    const auto personal = [&] {
        for (const ServerCalendar& calendar : server->calendars())
            if (calendar.id == QLatin1String("system-calendar")) return std::optional(calendar);
        return std::optional<ServerCalendar>();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return personal() && !personal()->events.isEmpty(); }, 30'000))
        << "state " << int(server->state());
    EXPECT_EQ(personal()->title, QStringLiteral("Personal"));
    EXPECT_EQ(personal()->account, QStringLiteral("On This Computer"));
    EXPECT_EQ(personal()->color, QColor(QStringLiteral("#becedd")));
    EXPECT_EQ(personal()->events, expander.events);
    for (const char* library : {"libecal-2.0", "libedataserver-1.2", "libical", "libcamel-1.2"})
        EXPECT_FALSE(libraryMapped(library)) << library;
    server->stop();
}

// On a bus of its own with a temporary home: the address book server it may start finds no
// contact of that name there.
TEST(AddressBookPhotosOnEds, LoadsItsLibraryWithTheFirstLookUp)
{
    const ServerSession session;
    if (const QString why = session.noBus(); !why.isEmpty())
        GTEST_SKIP() << "no session bus of the test's own: " << why.toStdString();
    ASSERT_TRUE(session.glibConnected());
    const std::unique_ptr<AddressBookPhotos> books = AddressBookPhotos::create();
    QSignalSpy found(books.get(), &AddressBookPhotos::found);
    books->lookUp(QString());
    ASSERT_TRUE(found.wait(5000));
    EXPECT_FALSE(addressBookLibraryMapped()) << "a lookup that needs no address book loads nothing";

    books->lookUp(QStringLiteral("Nobody Known"));
    ASSERT_TRUE(found.wait(30'000));
    EXPECT_EQ(found.last().value(0).toString(), QStringLiteral("Nobody Known"));
    EXPECT_TRUE(found.last().value(1).value<QImage>().isNull());
    EXPECT_TRUE(addressBookLibraryMapped());
}

}  // namespace
