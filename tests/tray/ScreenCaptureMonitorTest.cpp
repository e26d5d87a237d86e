#include "foundation/VirtualScheduler.h"
#include "tray/ScreenCaptureMonitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

    void write(const QString& name, const QByteArray& bytes = "png bytes",
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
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

// A home folder of the test's own, with its configuration folder, for the tests of the folders
// the desktops' screenshot tools use.
class ScreenshotFoldersTest : public ScreenCaptureMonitorTest {
protected:
    ScreenshotFoldersTest()
        : oldHome(qgetenv("HOME"))
        , oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        QDir(home.path()).mkpath(".config");
    }
    ~ScreenshotFoldersTest() override
    {
        monitor.stop();
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QString at(const QString& relative) const { return home.filePath(relative); }
    void writeSpectaclerc(const QByteArray& text)
    {
        QFile file(at(".config/spectaclerc"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir home;
    QByteArray oldHome;
    QByteArray oldConfig;
};

// The chosen folder when it is one; else GNOME's and Spectacle's Pictures/Screenshots,
// Spectacle's own choice and Pictures (Xfce), made or not; GNOME's recordings folder after them.
TEST_F(ScreenshotFoldersTest, TheWatchedFoldersFollowTheChoiceAndEachDesktopsTool)
{
    QFile(at("a file")).open(QIODevice::WriteOnly);
    QDir(home.path()).mkpath("Shots");
    const QString screencasts = at("Videos/Screencasts");

    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders("~/Shots"), (QStringList{at("Shots"), screencasts}));
    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders("~/a file"),
              (QStringList{at("Pictures/Screenshots"), at("Pictures"), screencasts}));
    writeSpectaclerc("[General]\nlastSaveLocation=file:///tmp\n\n[ImageSave]\nimageSaveLocation=file://" +
                     QFile::encodeName(at("KDE Shots")).replace(' ', "%20") + "/\n");
    EXPECT_EQ(ScreenCaptureMonitor::resolveFolders(""),
              (QStringList{at("Pictures/Screenshots"), at("KDE Shots"), at("Pictures"), screencasts}));
}

TEST_F(ScreenshotFoldersTest, SpectaclesSaveFolderIsReadFromItsSettings)
{
    const QString home = "/home/sam";
    const struct {
        const char* what;
        const char* config;
        std::optional<QString> folder;
    } cases[] = {
        {"a file URL", "[ImageSave]\nimageSaveLocation=file:///home/sam/Pictures/Shots/\n", "/home/sam/Pictures/Shots"},
        {"the older key", "[General]\ndefault-save-location=file:///home/sam/Pictures\n", "/home/sam/Pictures"},
        {"the newer key wins", "[ImageSave]\nimageSaveLocation=/srv/a\n[General]\ndefault-save-location=/srv/b\n",
         "/srv/a"},
        {"variables expanded", "[ImageSave]\nimageSaveLocation[$e]=$HOME/Shots\n", "/home/sam/Shots"},
        {"a tilde", "[ImageSave]\nimageSaveLocation=~/Shots\n", "/home/sam/Shots"},
        {"another group's key", "[Other]\nimageSaveLocation=/srv/a\n", std::nullopt},
        {"a relative path", "[ImageSave]\nimageSaveLocation=Shots\n", std::nullopt},
        {"a path Qt reads from its own resources", "[ImageSave]\nimageSaveLocation=:/a/../../b\n", std::nullopt},
        {"a remote URL", "[ImageSave]\nimageSaveLocation=file://server/share\n", std::nullopt},
        {"another scheme", "[ImageSave]\nimageSaveLocation=smb://server/share\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenCaptureMonitor::spectacleFolder(c.config, home), c.folder) << c.what;
    }
}

// GNOME makes Pictures/Screenshots at its first screenshot: the folder is waited for through its
// parent, and the screenshot it was made for is reported.
TEST_F(ScreenshotFoldersTest, AFolderMadeAfterStartIsWatched)
{
    monitor.configuredFolder = {};
    QDir(home.path()).mkpath("Pictures");
    monitor.start();
    EXPECT_EQ(monitor.watchedFolders(), QStringList{at("Pictures")});

    // Made two levels deep at once, as by mkdir -p: the parent's parent is watched too.
    ASSERT_TRUE(QDir(home.path()).mkpath("Videos/Screencasts"));
    ASSERT_TRUE(QDir(home.path()).mkpath("Pictures/Screenshots"));
    {
        QFile shot(at("Pictures/Screenshots/Screenshot from 2026-12-15 07-00-00.png"));
        ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
        shot.write("png bytes");
    }
    deliver();
    deliver();
    EXPECT_EQ(reports, (QList<Report>{{"Screenshot from 2026-12-15 07-00-00.png", TrayItemKind::screenshot}}));
    EXPECT_TRUE(monitor.watchedFolders().contains(at("Videos/Screencasts")));

    QFile later(at("Pictures/Screenshots/Screenshot from 2026-12-15 07-01-00.png"));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.write("png bytes");
    later.close();
    deliver();
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A screenshot folder removed and made again ("rm -r", "mkdir") is waited for through its parent:
// what is saved there afterwards is reported.
TEST_F(ScreenshotFoldersTest, AFolderRemovedAndMadeAgainIsWatchedAgain)
{
    QDir(home.path()).mkpath("Shots");
    monitor.configuredFolder = [this] { return at("Shots"); };
    monitor.start();
    ASSERT_TRUE(monitor.watchedFolders().contains(at("Shots")));

    ASSERT_TRUE(QDir(at("Shots")).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.watchedFolders().contains(at("Shots")); }, 5000));
    ASSERT_TRUE(QDir(home.path()).mkpath("Shots"));
    {
        QFile shot(at("Shots/Screenshot from 2026-12-15 07-00-00.png"));
        ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
        shot.write("png bytes");
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 5000));
    EXPECT_EQ(reports, (QList<Report>{{"Screenshot from 2026-12-15 07-00-00.png", TrayItemKind::screenshot}}));
    EXPECT_TRUE(monitor.watchedFolders().contains(at("Shots")));
}

}  // namespace
