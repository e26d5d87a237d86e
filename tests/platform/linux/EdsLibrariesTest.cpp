// The desktop server's client libraries come into the process when their work first comes, not
// with the program: the address book's with the first lookup, the calendar's when calendars are
// first followed.

#include "platform/AddressBookPhotos.h"
#include "platform/CalendarServer.h"
#include "support/PrivateSessionBus.h"

#include <QFile>
#include <QSignalSpy>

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

// On a bus of its own with a temporary home: the address book server it may start finds no
// contact of that name there.
TEST(AddressBookPhotosOnEds, LoadsItsLibraryWithTheFirstLookUp)
{
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    if (!bus.isRunning()) GTEST_SKIP() << "no session bus of the test's own: " << bus.error().toStdString();
    // GLib's session connection, which the address book's client takes, outlives the bus here:
    // its closing must not end the test's process.
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    const std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> held(connection, g_object_unref);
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

// On a bus of its own with a temporary home, where the calendar server it may start holds only
// its own calendar.
TEST(CalendarServerOnEds, LoadsItsLibraryWhenCalendarsAreFirstFollowed)
{
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    if (!bus.isRunning()) GTEST_SKIP() << "no session bus of the test's own: " << bus.error().toStdString();
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    const std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> held(connection, g_object_unref);
    const std::unique_ptr<CalendarServer> server = CalendarServer::create();
    EXPECT_FALSE(libraryMapped("libecal-2.0")) << "a server made but not yet followed loads nothing";

    const QDateTime now = QDateTime::currentDateTimeUtc();
    server->follow(now, now.addDays(2));
    EXPECT_TRUE(libraryMapped("libecal-2.0"));
    EXPECT_EQ(server->state(), CalendarServer::State::connecting);
    server->stop();
}

}  // namespace
