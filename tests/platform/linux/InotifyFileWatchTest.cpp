#include "platform/linux/InotifyFileWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>

namespace {

constexpr int kWaitMs = 5000;

// What one owner was told, as "<event> <name>" lines.
struct Told {
    explicit Told(FileWatch& watch)
    {
        watch.onEvents = [this, &watch](const QList<FileWatch::Event>& events) {
            for (const FileWatch::Event& event : events) {
                using Change = FileWatch::Change;
                QString what = event.changes.testFlag(Change::created)   ? "create"
                               : event.changes.testFlag(Change::deleted) ? "delete"
                               : event.changes.testFlag(Change::ended)   ? "ignored"
                                                                         : "other";
                lines << what + u' ' + event.name;
                if (event.changes.testFlag(FileWatch::Change::ended)) pathWhenIgnored = watch.path(event.watch);
            }
        };
    }
    QStringList lines;
    QString pathWhenIgnored;
};

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

}  // namespace

TEST(InotifyFileWatch, OwnersShareOneInstanceAndAreEachToldOnlyWhatTheyAskedFor)
{
    QTemporaryDir folder;
    const int before = InotifyFileWatch::processInstances();
    {
        InotifyFileWatch creations;
        InotifyFileWatch deletions;
        Told createsTold(creations);
        Told deletesTold(deletions);
        const int created = creations.add(folder.path(), FileWatch::Change::created, FileWatch::Option::onlyFolder);
        const int deleted = deletions.add(folder.path(), FileWatch::Change::deleted, FileWatch::Option::onlyFolder);
        ASSERT_GE(created, 0);
        EXPECT_EQ(deleted, created) << "one folder, one kernel watch";
        EXPECT_EQ(InotifyFileWatch::processInstances(), before + 1);

        ASSERT_TRUE(touch(folder.filePath("a")));
        ASSERT_TRUE(QFile::remove(folder.filePath("a")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !deletesTold.lines.isEmpty(); }, kWaitMs));
        EXPECT_EQ(createsTold.lines, QStringList{"create a"});
        EXPECT_EQ(deletesTold.lines, QStringList{"delete a"});

        // The one that asked for creations leaves: the other is still told, and it alone.
        creations.remove(created);
        EXPECT_TRUE(creations.path(created).isEmpty());
        ASSERT_TRUE(touch(folder.filePath("b")));
        ASSERT_TRUE(QFile::remove(folder.filePath("b")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return deletesTold.lines.size() == 2; }, kWaitMs));
        EXPECT_EQ(createsTold.lines, QStringList{"create a"});
        EXPECT_EQ(deletesTold.lines.last(), "delete b");
    }
    EXPECT_EQ(InotifyFileWatch::processInstances(), before) << "the last owner closes the instance";
}

TEST(InotifyFileWatch, AFolderThatGoesEndsItsWatchAfterItsOwnerWasTold)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath("calendars");
    ASSERT_TRUE(QDir().mkpath(folder));
    InotifyFileWatch watch;
    Told told(watch);
    const int id = watch.add(folder, FileWatch::Change::created, FileWatch::Option::onlyFolder);
    ASSERT_GE(id, 0);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.lines.contains("ignored "); }, kWaitMs));
    EXPECT_EQ(told.pathWhenIgnored, folder) << "the path is still named while the owner is told";
    EXPECT_TRUE(watch.isEmpty());
    EXPECT_LT(watch.add(parent.filePath("missing"), FileWatch::Change::created, FileWatch::Option::onlyFolder), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST(InotifyFileWatch, WithoutAnInstanceAddsFailAndTheNextAddTakesOne)
{
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checker looks at the type of each object called through a pipe,
    // which it can't open without descriptors: it would take every call for one on a wrong type.
    GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
#endif
    QTemporaryDir folder;
    InotifyFileWatch watch;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;  // no descriptor can be opened: as when the user's instances are all taken
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const int failed = watch.add(folder.path(), FileWatch::Change::created);
    const int error = errno;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_LT(failed, 0);
    EXPECT_EQ(error, EMFILE);
    EXPECT_FALSE(watch.isAvailable());

    EXPECT_GE(watch.add(folder.path(), FileWatch::Change::created), 0);
    EXPECT_TRUE(watch.isAvailable());
}
