#include "platform/linux/LocalTimeZone.h"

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
    LocalTimeZone zone(etc.path());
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
}

TEST(LocalTimeZone, LeavesATzTheUserSetAlone)
{
    SavedTimeZone saved;
    qputenv("TZ", "UTC");
    QTemporaryDir etc;
    ASSERT_TRUE(linkZone(etc, "Europe/Berlin"));
    LocalTimeZone zone(etc.path());
    EXPECT_TRUE(zone.zone().isEmpty());
    EXPECT_EQ(qgetenv("TZ"), "UTC");
}
