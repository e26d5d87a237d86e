#include "sensing/DownloadsMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "support/NoInotifyInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A Downloads folder on disk whose entries carry modification times relative to a fixed "now".
class DownloadsFolder {
public:
    DownloadsFolder() { EXPECT_TRUE(root_.isValid()); }

    QString path() const { return root_.path(); }
    QString filePath(const QString& name) const { return QDir(path()).filePath(name); }

    void writeFile(const QString& name, qint64 bytes, double secondsAgo = 1)
    {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(bytes, 'x'));
        file.close();
        age(name, secondsAgo);
    }
    void makeFolder(const QString& name, double secondsAgo = 1)
    {
        ASSERT_TRUE(QDir(path()).mkpath(name));
        age(name, secondsAgo);
    }
    void link(const QString& target, const QString& name) { ASSERT_TRUE(QFile::link(target, filePath(name))); }
    void age(const QString& name, double secondsAgo)
    {
        const qint64 ms = now.toMSecsSinceEpoch() - qint64(secondsAgo * 1000);
        const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1'000'000}, {ms / 1000, (ms % 1000) * 1'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(filePath(name)).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();

private:
    QTemporaryDir root_;
};

// The scheduler's wall clock reads `now` at once.
void startWallClockAt(VirtualScheduler& scheduler, const QDateTime& now)
{
    ManualClock& clock = scheduler.manualClock();
    clock.setWallStart(now.addMSecs(-qRound64(clock.continuous() * 1000)));
}

// A monitor of a Downloads folder on the virtual clock, which keeps the downloads it reports done.
class WatchedDownloads : public ::testing::Test {
protected:
    WatchedDownloads()
    {
        startWallClockAt(scheduler, dl.now);
        monitor.onCompleted = [this](const QUrl& url) { completed.push_back(url); };
    }

    DownloadsFolder dl;
    VirtualScheduler scheduler;
    DownloadsMonitor monitor{scheduler, dl.path()};
    std::vector<QUrl> completed;
};

}  // namespace

TEST(DownloadScan, FinalNameDropsTheFirstMatchingEndingAndRefusesFolderNames)
{
    const struct {
        const char* name;
        const char* final;  // nullptr: not a download, or nothing to report
    } cases[] = {
        {"report.pdf.crdownload", "report.pdf"},
        {"Movie.MP4.PART", "Movie.MP4"},
        {"archive.zip.download", "archive.zip"},
        {"a.part.crdownload", "a.part"},  // only the last ending goes
        {"x.download.part", "x.download"},
        {"report.pdf", nullptr},
        {"partial", nullptr},
        {".part", nullptr},
        {"..part", nullptr},  // "." would be the Downloads folder itself
        {"..download", nullptr},
        {"...crdownload", nullptr},  // ".." would be its parent
        {"....part", "..."},         // an odd but ordinary file name
        {".hidden.part", ".hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> final = DownloadScan::finalName(QString::fromUtf8(c.name));
        if (c.final) {
            ASSERT_TRUE(final);
            EXPECT_EQ(*final, QString::fromUtf8(c.final));
        } else {
            EXPECT_FALSE(final);
        }
    }
    // A NUL would end the path where the system reads it: "\0.part" would name the folder.
    EXPECT_FALSE(DownloadScan::finalName(QStringLiteral("a") + QChar(u'\0') + QStringLiteral(".part")));
    // A name starting with ':' is still an entry of the folder (QDir would make it a resource path).
    EXPECT_EQ(DownloadScan::entryPath(QStringLiteral("/dl"), QStringLiteral(":x")), QStringLiteral("/dl/:x"));
}

TEST(DownloadScan, KeepsFreshPartialFilesAndFoldersAndSumsTheirBytes)
{
    DownloadsFolder dl;
    dl.writeFile("report.pdf.crdownload", 1000);
    dl.writeFile("Movie.MP4.PART", 500);
    dl.makeFolder("archive.zip.download/inner");
    dl.writeFile("archive.zip.download/a.bin", 30);
    dl.writeFile("archive.zip.download/inner/.b", 12);  // hidden files count too
    dl.age("archive.zip.download", 1);
    dl.writeFile("old.iso.part", 9999, 31 * 60);  // abandoned half an hour ago
    dl.writeFile("notes.txt", 77);                // a finished file, not in flight

    const DownloadScan::Result r = DownloadScan::scan(dl.path(), dl.now, {});
    QStringList names = r.inFlight;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Movie.MP4.PART", "archive.zip.download", "report.pdf.crdownload"}));
    EXPECT_EQ(r.receivedBytes, 1000 + 500 + 30 + 12);
    EXPECT_TRUE(r.completed.empty());
}

TEST(DownloadScan, LinksAndSpecialEntriesAreNeverFollowedNorReported)
{
    DownloadsFolder dl;
    QTemporaryDir elsewhere;
    QFile big(QDir(elsewhere.path()).filePath("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(4096, 'y'));
    big.close();

    dl.link(big.fileName(), "linked.crdownload");  // a link in flight: skipped
    dl.link(elsewhere.path(), "tree.part");        // a link to a folder: skipped
    dl.makeFolder("real.download");
    dl.link(elsewhere.path(), "real.download/escape");  // inside a folder: not walked
    dl.age("real.download", 1);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dl.filePath("pipe.part")).constData(), 0600), 0);

    const DownloadScan::Result r = DownloadScan::scan(dl.path(), dl.now, {});
    EXPECT_EQ(r.inFlight, QStringList{"real.download"});
    EXPECT_EQ(r.receivedBytes, 0);

    // A finished name that is a link is not handed on either.
    dl.link(big.fileName(), "paper.pdf");
    const DownloadScan::Result done = DownloadScan::scan(dl.path(), dl.now, {"paper.pdf.part"});
    EXPECT_TRUE(done.completed.empty());
}

TEST(DownloadScan, ReportsOnlyDownloadsWhoseFinalFileWasJustWritten)
{
    DownloadsFolder dl;
    dl.writeFile("report.pdf", 5000, 2);
    dl.writeFile("old.zip", 10, 5 * 60);  // written before the partial vanished
    dl.makeFolder("bundle", 3);
    dl.writeFile("still.iso.part", 10);
    const QSet<QString> previous = {"report.pdf.crdownload",
                                    "old.zip.part",
                                    "cancelled.bin.part",
                                    "bundle.download",
                                    "still.iso.part",
                                    ".part",
                                    "..part",
                                    "...crdownload"};

    const DownloadScan::Result r = DownloadScan::scan(dl.path(), dl.now, previous);
    std::vector<QString> completed = r.completed;
    std::sort(completed.begin(), completed.end());
    EXPECT_EQ(completed, (std::vector<QString>{dl.filePath("bundle"), dl.filePath("report.pdf")}));
    EXPECT_EQ(r.inFlight, QStringList{"still.iso.part"});
}

TEST_F(WatchedDownloads, FollowsADownloadAndReScansOnlyWhileOneIsInFlight)
{
    monitor.start();
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // idle: nothing but the watch

    dl.writeFile("report.pdf.crdownload", 1'000'000, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.active().has_value(); }, 5000));
    EXPECT_EQ(*monitor.active(), (DownloadProgress{1'000'000, 1}));
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    // Growth does not change the folder's listing: the re-scan picks it up.
    QFile grow(dl.filePath("report.pdf.crdownload"));
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write(QByteArray(4'000'000, 'x'));
    grow.close();
    dl.age("report.pdf.crdownload", 0);
    scheduler.advance(DownloadsMonitor::kRescanInterval);
    EXPECT_EQ(*monitor.active(), (DownloadProgress{5'000'000, 1}));
    EXPECT_EQ(scheduler.pendingCount(), 1u);  // still one timer, not one per scan

    ASSERT_TRUE(QFile::rename(dl.filePath("report.pdf.crdownload"), dl.filePath("report.pdf")));
    dl.age("report.pdf", 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.active().has_value(); }, 5000));
    EXPECT_EQ(completed, std::vector<QUrl>{QUrl::fromLocalFile(dl.filePath("report.pdf"))});
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    dl.writeFile("next.part", 10, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.active().has_value(); }, 5000));
    monitor.stop();
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_FALSE(monitor.isRunning());
}

// A busy desktop may leave the app no inotify instance: the folder is looked at slowly instead,
// and each look tries the watch again until it is had.
TEST_F(WatchedDownloads, WithoutAnInotifyInstanceTheFolderIsPolledSlowlyUntilItCanBeWatched)
{
    {
        NoInotifyInstance none;
        monitor.start();
    }
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    dl.writeFile("report.pdf.part", 3, 0);
    {
        NoInotifyInstance none;
        scheduler.advance(DownloadsMonitor::kPollInterval - 0.1);
        EXPECT_FALSE(monitor.active()) << "nothing looks before the poll";
        scheduler.advance(0.2);
        ASSERT_TRUE(monitor.active()) << "a look that cannot watch still reads the folder";
        EXPECT_EQ(*monitor.active(), (DownloadProgress{3, 1}));
    }

    // The next look has the watch: the download's end comes from it, and nothing runs afterwards.
    scheduler.advance(DownloadsMonitor::kPollInterval);
    ASSERT_TRUE(QFile::rename(dl.filePath("report.pdf.part"), dl.filePath("report.pdf")));
    dl.age("report.pdf", 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.active().has_value(); }, 5000));
    EXPECT_EQ(completed, std::vector<QUrl>{QUrl::fromLocalFile(dl.filePath("report.pdf"))});
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(DownloadsMonitor, AMissingFolderIsWatchedOnTheNextStart)
{
    DownloadsFolder dl;
    VirtualScheduler scheduler;
    startWallClockAt(scheduler, dl.now);
    const QString folder = dl.filePath("Downloads");
    DownloadsMonitor monitor(scheduler, folder);
    monitor.start();
    EXPECT_FALSE(monitor.active());

    ASSERT_TRUE(QDir().mkpath(folder));
    dl.writeFile("Downloads/a.part", 3, 0);
    monitor.stop();
    monitor.start();
    ASSERT_TRUE(monitor.active());
    EXPECT_EQ(*monitor.active(), (DownloadProgress{3, 1}));
}
