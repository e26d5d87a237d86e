#include "foundation/VirtualScheduler.h"
#include "tray/ScreenCaptureMonitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Report {
    QString name;
    TrayItemKind kind;
    friend bool operator==(const Report&, const Report&) = default;
};

std::ostream& operator<<(std::ostream& out, const Report& report)
{
    return out << report.name.toStdString() << " as " << rawValue(report.kind).toStdString();
}

class ScreenCaptureMonitorTest : public ::testing::Test {
protected:
    ScreenCaptureMonitorTest()
    {
        monitor.configuredFolder = [this] { return folder.path(); };
        monitor.onCapture = [this](const QUrl& file, TrayItemKind kind) {
            reports.append({QFileInfo(file.toLocalFile()).fileName(), kind});
        };
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    void write(const QString& name, const QByteArray& bytes = "png bytes", QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile out(path(name));
        ASSERT_TRUE(out.open(mode));
        out.write(bytes);
    }

    // The kernel queues its folder events as the file calls return; one turn of the event loop
    // hands them over.
    static void deliver() { QCoreApplication::processEvents(); }

    QTemporaryDir folder;
    VirtualScheduler scheduler;
    ScreenCaptureMonitor monitor{scheduler};
    QList<Report> reports;
};

TEST_F(ScreenCaptureMonitorTest, NamesDecideWhatIsACapture)
{
    const struct {
        const char* name;
        std::optional<TrayItemKind> kind;
    } cases[] = {
        {"Screenshot from 2025-01-02 10-11-12.png", TrayItemKind::screenshot},
        {"Screenshot at 10.00.00.png", TrayItemKind::screenshot},
        {"CleanShot 12.PNG", TrayItemKind::screenshot},
        {"screenshot.JPEG", TrayItemKind::screenshot},
        {"Screencast from 2025-01-02 10-11-12.webm", TrayItemKind::screenRecording},
        {"Screen Recording 3.mov", TrayItemKind::screenRecording},
        {"IMG_12.png", std::nullopt},
        {"screenshot.txt", std::nullopt},
        {"Screen Recording.gif", std::nullopt},
        {"Screencast.png", std::nullopt},
        {"Screenshot.webm", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenCaptureMonitor::captureKind(QString::fromUtf8(c.name)), c.kind);
    }
}

// Files there at start are never reported, even when written again; a screenshot counts once
// its writer has closed it, or when it is moved in whole.
TEST_F(ScreenCaptureMonitorTest, ScreenshotsAreReportedWhenCompleteAndTheBaselineNever)
{
    write("Screenshot from 2025-01-01 09-00-00.png");
    monitor.start();
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // idle: nothing scheduled, nothing polled

    write("Screenshot from 2025-01-01 09-00-00.png", "rewritten");
    write("IMG_1.png");
    deliver();
    EXPECT_TRUE(reports.isEmpty());

    {
        QFile halfWritten(path("Screenshot from 2025-01-02 10-11-12.png"));
        ASSERT_TRUE(halfWritten.open(QIODevice::WriteOnly));
        halfWritten.write("first half");
        halfWritten.flush();
        deliver();
        EXPECT_TRUE(reports.isEmpty());
    }
    deliver();
    EXPECT_EQ(reports, (QList<Report>{{"Screenshot from 2025-01-02 10-11-12.png", TrayItemKind::screenshot}}));

    write(".tmp-shot");
    ASSERT_TRUE(QFile::rename(path(".tmp-shot"), path("CleanShot 12.PNG")));
    deliver();
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), (Report{"CleanShot 12.PNG", TrayItemKind::screenshot}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A screenshot deleted and made again under its name is new again.
TEST_F(ScreenCaptureMonitorTest, ADeletedScreenshotMadeAgainIsReportedAgain)
{
    monitor.start();
    write("Screenshot 1.png");
    deliver();
    ASSERT_TRUE(QFile::remove(path("Screenshot 1.png")));
    deliver();
    write("Screenshot 1.png");
    deliver();
    EXPECT_EQ(reports.size(), 2);
}

// A recording is reported once its size has held for one settle interval; the timer runs only
// while one is pending.
TEST_F(ScreenCaptureMonitorTest, ARecordingIsReportedOnceItStopsGrowing)
{
    monitor.start();
    const QString name = "Screencast from 2025-01-02 10-11-12.webm";
    write(name, "frames");
    deliver();
    EXPECT_TRUE(monitor.isSettling());
    scheduler.advance(ScreenCaptureMonitor::kSettleInterval);
    EXPECT_TRUE(reports.isEmpty());  // the first tick only measures

    for (int tick = 0; tick < 4; ++tick) {  // still growing
        write(name, "more", QIODevice::Append);
        scheduler.advance(ScreenCaptureMonitor::kSettleInterval);
        deliver();
    }
    EXPECT_TRUE(reports.isEmpty());

    scheduler.advance(ScreenCaptureMonitor::kSettleInterval);
    EXPECT_EQ(reports, (QList<Report>{{name, TrayItemKind::screenRecording}}));
    EXPECT_FALSE(monitor.isSettling());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// An empty recording waits; one deleted while pending is dropped and the timer goes with it.
TEST_F(ScreenCaptureMonitorTest, EmptyRecordingsWaitAndDeletedOnesAreDropped)
{
    monitor.start();
    write("Screen Recording 1.mov", "");
    deliver();
    scheduler.advance(10 * ScreenCaptureMonitor::kSettleInterval);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(monitor.isSettling());

    ASSERT_TRUE(QFile::remove(path("Screen Recording 1.mov")));
    deliver();
    EXPECT_FALSE(monitor.isSettling());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(10 * ScreenCaptureMonitor::kSettleInterval);
    EXPECT_TRUE(reports.isEmpty());
}

// Stopping drops what is pending and reports nothing more; a new start takes a new baseline.
TEST_F(ScreenCaptureMonitorTest, StopEndsTheWatchAndAStartTakesANewBaseline)
{
    monitor.start();
    monitor.start();
    write("Screen Recording 2.mov", "frames");
    deliver();
    monitor.stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    write("Screenshot 2.png");
    deliver();
    scheduler.advance(5);
    EXPECT_TRUE(reports.isEmpty());

    monitor.start();
    write("Screenshot 2.png", "again");
    write("Screen Recording 2.mov", "more", QIODevice::Append);
    deliver();
    scheduler.advance(5);
    EXPECT_TRUE(reports.isEmpty());
}

// The chosen folder when it is one; else Pictures/Screenshots when it exists, else the Desktop;
// and GNOME's recordings folder beside it when that exists.
TEST_F(ScreenCaptureMonitorTest, TheWatchedFoldersFollowTheChoiceAndTheDesktopsFolders)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QString desktop = home.filePath("Desktop");
    const QString screenshots = home.filePath("Pictures/Screenshots");
    const QString screencasts = home.filePath("Videos/Screencasts");
    QFile(home.filePath("a file")).open(QIODevice::WriteOnly);
    QDir(home.path()).mkpath("Shots");

    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders("~/Shots"), QStringList{home.filePath("Shots")});
    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders("~/a file"), QStringList{desktop});
    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders(""), QStringList{desktop});
    QDir().mkpath(screenshots);
    QDir().mkpath(screencasts);
    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders("~/missing"), (QStringList{screenshots, screencasts}));

    qputenv("HOME", oldHome);
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
