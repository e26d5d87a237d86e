#include "foundation/LocalTimeZone.h"
#include "foundation/VirtualScheduler.h"
#include "support/NoInotifyInstance.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <optional>

namespace {

// Keeps the process's TZ as it was around a test that changes it.
struct SavedTimeZone {
    SavedTimeZone()
    {
        if (qEnvironmentVariableIsSet("TZ")) saved = qgetenv("TZ");
        qunsetenv("TZ");
    }
    ~SavedTimeZone()
    {
        if (saved) {
            qputenv("TZ", *saved);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    std::optional<QByteArray> saved;
};

// A folder laid out like /etc: localtime a link into a zoneinfo folder.
bool linkZone(const QTemporaryDir& etc, const QString& zone)
{
    const QString link = etc.filePath("localtime");
    QFile::remove(link);
    return QFile::link("/usr/share/zoneinfo/" + zone, link);
}

}  // namespace

TEST(LocalTimeZone, NamesTheZoneFromTheLinkOrTheTimezoneFileAndNothingElse)
{
    QTemporaryDir etc;
    EXPECT_TRUE(LocalTimeZone::zoneIn(etc.path()).isEmpty());
    ASSERT_TRUE(linkZone(etc, "Europe/Berlin"));
    EXPECT_EQ(LocalTimeZone::zoneIn(etc.path()), "Europe/Berlin");

    QFile::remove(etc.filePath("localtime"));
    const struct {
        QByteArray file;
        QByteArray zone;
    } cases[] = {
        {"Asia/Tokyo\n", "Asia/Tokyo"},
        {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"Etc/GMT+5", "Etc/GMT+5"},
        {"../../etc/passwd", ""},
        {"Europe/Berlin; rm -rf", ""},
        {QByteArray(200, 'a'), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        QFile file(etc.filePath("timezone"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        EXPECT_EQ(LocalTimeZone::zoneIn(etc.path()), c.zone) << c.file.toStdString();
    }
}

TEST(LocalTimeZone, PutsTheZoneInTzOnceAndFollowsItsChange)
{
    if (!QFile::exists("/usr/share/zoneinfo/Asia/Tokyo")) GTEST_SKIP() << "the zone database is not installed";
    SavedTimeZone saved;
    QTemporaryDir etc;
    ASSERT_TRUE(linkZone(etc, "Europe/Berlin"));
    VirtualScheduler scheduler;
    LocalTimeZone zone(scheduler, etc.path());
    EXPECT_EQ(zone.zone(), "Europe/Berlin");
    EXPECT_EQ(qgetenv("TZ"), ":Europe/Berlin");
    const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(winter.toLocalTime().offsetFromUtc(), 3600);

    QSignalSpy changed(&zone, &LocalTimeZone::changed);
    ASSERT_TRUE(linkZone(etc, "Asia/Tokyo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 5000)) << "the watch saw no change";
    EXPECT_EQ(changed.first().first().toByteArray(), "Asia/Tokyo");
    EXPECT_EQ(qgetenv("TZ"), ":Asia/Tokyo");
    EXPECT_EQ(winter.toLocalTime().offsetFromUtc(), 9 * 3600);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "only the watch follows it";
}

// A busy desktop may leave the app no inotify instance: localtime is looked at slowly instead,
// and each look tries the watch again until it is had.
TEST(LocalTimeZone, WithoutAnInotifyInstanceTheZoneIsLookedAtSlowlyUntilItCanBeWatched)
{
    if (!QFile::exists("/usr/share/zoneinfo/Asia/Tokyo")) GTEST_SKIP() << "the zone database is not installed";
    SavedTimeZone saved;
    QTemporaryDir etc;
    ASSERT_TRUE(linkZone(etc, "Europe/Berlin"));
    VirtualScheduler scheduler;
    std::optional<LocalTimeZone> zone;
    {
        NoInotifyInstance none;
        zone.emplace(scheduler, etc.path());
    }
    EXPECT_EQ(zone->zone(), "Europe/Berlin");
    EXPECT_FALSE(zone->isWatching());
    QSignalSpy changed(&*zone, &LocalTimeZone::changed);

    ASSERT_TRUE(linkZone(etc, "Asia/Tokyo"));
    const auto look = [&](double seconds) {
        NoInotifyInstance none;
        scheduler.advance(seconds);
    };
    look(WatchPoll::kInterval - 0.1);
    EXPECT_EQ(changed.count(), 0) << "nothing looks before the poll";
    look(0.2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toByteArray(), "Asia/Tokyo");
    EXPECT_EQ(qgetenv("TZ"), ":Asia/Tokyo");
    EXPECT_FALSE(zone->isWatching());

    scheduler.advance(WatchPoll::kInterval);
    EXPECT_TRUE(zone->isWatching());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no looks once watched";
    ASSERT_TRUE(linkZone(etc, "Europe/Berlin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 1; }, 5000)) << "the watch saw no change";
    EXPECT_EQ(qgetenv("TZ"), ":Europe/Berlin");
}

TEST(LocalTimeZone, LeavesATzTheUserSetAlone)
{
    SavedTimeZone saved;
    qputenv("TZ", "UTC");
    QTemporaryDir etc;
    ASSERT_TRUE(linkZone(etc, "Europe/Berlin"));
    VirtualScheduler scheduler;
    LocalTimeZone zone(scheduler, etc.path());
    EXPECT_TRUE(zone.zone().isEmpty());
    EXPECT_EQ(qgetenv("TZ"), "UTC");
}
