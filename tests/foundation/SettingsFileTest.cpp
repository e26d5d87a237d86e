#include "foundation/AppSettings.h"
#include "foundation/SettingsFile.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"
#include "support/FifoWatchdog.h"
#include "support/PathsThatAreNoFile.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>
#include <random>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>

namespace {

// Collects what the settings store logs while it lives.
class SettingsLog {
public:
    SettingsLog()
        : previous_(qInstallMessageHandler(&SettingsLog::handle))
    {
        current_ = this;
    }
    ~SettingsLog()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }

    QStringList messages;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (current_ && context.category && QByteArray(context.category) == "com.ardwent.halvern.settings") {
            current_->messages.append(message);
        }
    }

    static inline SettingsLog* current_ = nullptr;
    QtMessageHandler previous_;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Runs `check` on each case's settings file, made by the case in a folder of its own, and checks
// that the file is then exactly as the case made it: the same bytes, a folder still a folder.
template <typename Case, std::size_t N, typename Check>
void forEachFileCase(const Case (&cases)[N], Check check)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath(QStringLiteral("lumeva.conf"));
        c.make(file);
        const QByteArray before = contentOf(file);
        const bool folder = QFileInfo(file).isDir();
        check(c, file);
        EXPECT_EQ(contentOf(file), before) << "the user's file is never rewritten";
        EXPECT_EQ(QFileInfo(file).isDir(), folder);
    }
}

class SettingsFileTest : public ::testing::Test {
protected:
    std::unique_ptr<AppSettings> open()
    {
        return std::make_unique<AppSettings>(SettingsFile::open(path()), secrets, loginItem);
    }

    QString path() const { return dir.filePath(QStringLiteral("lumeva.conf")); }

    QTemporaryDir dir;
    FakeSecretStore secrets;
    AutostartEntry loginItem{dir.filePath(QStringLiteral("autostart"))};
};

// A file Lumeva cannot parse, or cannot read at all, is kept as it is: the store starts from
// what could be read (defaults for the rest), saves into a copy beside it, and the log says so
// once, naming the file.
TEST_F(SettingsFileTest, AnUnreadableFileIsKeptAndTheStoreWorksOnACopyOfWhatWasRead)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        bool hoverHapticRead;  // the file's "hoverHaptic=false" line could be read
    };
    const Case cases[] = {
        {"binary garbage",
         [](const QString& path) { writeFile(path, QByteArray(1000, '\0') + "\xff\xfe\n[\x80\x81 ]]\n[\xee\xee"); },
         false},
        {"an unclosed section", [](const QString& path) { writeFile(path, "[General\nhoverHaptic=false\n"); }, true},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
    };
    forEachFileCase(cases, [&](const Case& c, const QString& file) {
        SettingsLog log;
        {
            AppSettings settings(SettingsFile::open(file), secrets, loginItem);
            EXPECT_EQ(settings.hoverHaptic(), !c.hoverHapticRead);
            EXPECT_EQ(settings.islandTheme(), QStringLiteral("graphite"));
            settings.setIslandTheme(QStringLiteral("midnight"));
        }
        ASSERT_EQ(log.messages.size(), 1) << log.messages.join('\n').toStdString();
        EXPECT_TRUE(log.messages.front().contains(file)) << log.messages.front().toStdString();
        EXPECT_TRUE(log.messages.front().contains(SettingsFile::recoveredPath(file)));

        QSettings copy(SettingsFile::recoveredPath(file), QSettings::IniFormat);
        EXPECT_EQ(copy.status(), QSettings::NoError);
        EXPECT_EQ(copy.value("islandTheme").toString(), QStringLiteral("midnight"));
        EXPECT_EQ(copy.contains("hoverHaptic"), c.hoverHapticRead);
    });
}

// The file is recovered once: later starts go on from the copy, with everything saved there
// since, while the file stays exactly as the user left it, until they mend it.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsRecoveredOnceAndTheCopyIsTheSettingsFromThenOn)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"one line that does not parse",
         [](const QString& path) { writeFile(path, "[General]\nhoverHaptic=false\n[broken\nislandTheme=glass\n"); }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
    };
    forEachFileCase(cases, [&](const Case&, const QString& file) {
        {
            AppSettings first(SettingsFile::open(file), secrets, loginItem);
            first.setHasCompletedOnboarding(true);
            first.setWeatherCityName(QStringLiteral("Bern"));
        }
        SettingsLog log;
        {
            AppSettings second(SettingsFile::open(file), secrets, loginItem);
            EXPECT_TRUE(second.hasCompletedOnboarding()) << "the welcome window does not come back";
            EXPECT_EQ(second.weatherCityName(), QStringLiteral("Bern"));
            second.setShowPercentages(false);
        }
        ASSERT_EQ(log.messages.size(), 1) << log.messages.join('\n').toStdString();
        EXPECT_TRUE(log.messages.front().contains(file));
        EXPECT_TRUE(log.messages.front().contains(SettingsFile::recoveredPath(file)));
        {
            AppSettings third(SettingsFile::open(file), secrets, loginItem);
            EXPECT_TRUE(third.hasCompletedOnboarding());
            EXPECT_FALSE(third.showPercentages());
        }
    });

    // Mended by the user, the file is the settings again.
    const QString file = path();
    writeFile(file, "[General\n");
    {
        AppSettings broken(SettingsFile::open(file), secrets, loginItem);
        broken.setWeatherCityName("Bern");
    }
    writeFile(file, "[General]\nweatherCityName=Thun\n");
    AppSettings mended(SettingsFile::open(file), secrets, loginItem);
    EXPECT_EQ(mended.weatherCityName(), QStringLiteral("Thun"));
}

// A copy that cannot be used either leaves both files as they are.
TEST_F(SettingsFileTest, ABrokenRecoveredCopyIsLeftAloneToo)
{
    writeFile(path(), "[General\nhoverHaptic=false\n");
    writeFile(SettingsFile::recoveredPath(path()), "[General\n");
    {
        AppSettings settings(SettingsFile::open(path()), secrets, loginItem);
        EXPECT_FALSE(settings.hoverHaptic());
        settings.setWeatherCityName(QStringLiteral("Bern"));
        EXPECT_EQ(settings.weatherCityName(), QStringLiteral("Bern"));
    }
    EXPECT_EQ(contentOf(path()), "[General\nhoverHaptic=false\n");
    EXPECT_EQ(contentOf(SettingsFile::recoveredPath(path())), "[General\n");
}

// A file cut short anywhere: every preference whose line was read whole holds its value, the
// others hold their defaults or what their cut line still says, and nothing crashes.
TEST_F(SettingsFileTest, ATruncatedFileKeepsEveryLineReadWhole)
{
    {
        auto settings = open();
        settings->setHoverHaptic(false);
        settings->setIslandTheme(QStringLiteral("Zürich, \"Old Town\""));
        settings->setWeatherLatitude(47.375);
        settings->setSuppressedSkinBundleIDs({"org.a", "org.b"});
        settings->setAgentMetricByBundleID({{"org.example.Agent", "tokens"}});
        settings->setExcludedCalendarIDs({"work@example.org"});
    }
    const QByteArray whole = contentOf(path());
    ASSERT_FALSE(whole.isEmpty());
    for (qsizetype cut = 0; cut < whole.size(); cut += 3) {
        SCOPED_TRACE(cut);
        const QByteArray part = whole.left(cut);
        writeFile(path(), part);
        QFile::remove(SettingsFile::recoveredPath(path()));  // each cut is a first start
        SettingsLog log;
        const auto settings = open();
        // Whether the key's line is all there, and whether any of it is.
        auto readWhole = [&](const char* key) {
            const qsizetype at = whole.indexOf(QByteArray("\n") + key + '=');
            return at >= 0 && whole.indexOf('\n', at + 1) <= cut;
        };
        auto readAtAll = [&](const char* key) {
            const qsizetype at = whole.indexOf(QByteArray("\n") + key + '=');
            return at >= 0 && at + 1 + qsizetype(qstrlen(key)) < cut;
        };
        if (readWhole("hoverHaptic")) {
            EXPECT_FALSE(settings->hoverHaptic());
        }
        if (!readAtAll("hoverHaptic")) {
            EXPECT_TRUE(settings->hoverHaptic());
        }
        if (!readAtAll("islandTheme")) {
            EXPECT_EQ(settings->islandTheme(), QStringLiteral("graphite"));
        }
        if (readWhole("islandTheme")) {
            EXPECT_EQ(settings->islandTheme(), QStringLiteral("Zürich, \"Old Town\""));
        }
        if (readWhole("weatherLatitude")) {
            EXPECT_EQ(settings->weatherLatitude(), 47.375);
        }
        if (readWhole("suppressedSkinBundleIDs")) {
            EXPECT_EQ(settings->suppressedSkinBundleIDs(), (QStringList{"org.a", "org.b"}));
        }
        if (readWhole("agentMetricByBundleID")) {
            EXPECT_EQ(settings->agentMetricByBundleID(), (AppSettings::StringMap{{"org.example.Agent", "tokens"}}));
        }
        if (readWhole("excludedCalendarIDs")) {
            EXPECT_EQ(settings->excludedCalendarIDs(), QSet<QString>{"work@example.org"});
        }
        EXPECT_LE(log.messages.size(), 1);
    }
}

// A value of ten megabytes was not written by Lumeva: it reads as its default, once logged,
// and the rest of the file is read as usual.
TEST_F(SettingsFileTest, AHugeValueReadsAsItsDefault)
{
    writeFile(path(), "[General]\nhoverHaptic=false\nislandTheme=" + QByteArray(10 * 1024 * 1024, 'a') +
                          "\nsuppressedSkinBundleIDs=" + QByteArray(100 * 1024, 'b') + ", c\nweatherCityName=Bern\n");
    SettingsLog log;
    const auto settings = open();
    EXPECT_FALSE(settings->hoverHaptic());
    EXPECT_EQ(settings->islandTheme(), QStringLiteral("graphite"));
    EXPECT_TRUE(settings->suppressedSkinBundleIDs().isEmpty());
    EXPECT_EQ(settings->weatherCityName(), QStringLiteral("Bern"));
    ASSERT_EQ(log.messages.size(), 2) << log.messages.join('\n').toStdString();
    EXPECT_TRUE(log.messages.at(0).contains("islandTheme") && log.messages.at(0).contains(path()));
    EXPECT_TRUE(log.messages.at(1).contains("suppressedSkinBundleIDs"));
}

// Runs the probe as a user who cannot write the test's files: when the tests run as root,
// as "nobody", since root writes anywhere.
void startProbe(QProcess& probe, const QStringList& arguments)
{
    if (geteuid() == 0) {
        probe.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        });
    }
    probe.start(QStringLiteral(LUMEVA_SETTINGS_PROBE), arguments);
}

// A file the app may read but not write: its values are used, the session's changes stay in
// memory, the file is left as it was, and the log says so once.
TEST_F(SettingsFileTest, AReadOnlyFileIsReadKeptAndReportedOnce)
{
    writeFile(path(), "[General]\nhoverHaptic=false\nislandTheme=midnight\n");
    const QByteArray before = contentOf(path());
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QProcess probe;
    startProbe(probe, {QStringLiteral("set"), path()});
    ASSERT_TRUE(probe.waitForFinished(10000));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "probe") << "the change holds for the session";
    EXPECT_EQ(contentOf(path()), before);
    const QString log = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_EQ(log.count(QStringLiteral("cannot be written")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(path()));
}

// A process killed while taking the save lock leaves it empty; the next start removes it, or
// its first save would wait half a minute with the app frozen.
TEST_F(SettingsFileTest, AnEmptyLockLeftByAKilledSaveIsRemovedAtStart)
{
    writeFile(path(), "[General]\nhoverHaptic=false\n");
    writeFile(path() + ".lock", {});
    const auto settings = open();
    EXPECT_FALSE(QFile::exists(path() + ".lock"));
    settings->setIslandTheme(QStringLiteral("midnight"));
    settings->defaults().sync();
    EXPECT_EQ(settings->defaults().status(), SettingsStore::NoError);
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("islandTheme").toString(), QStringLiteral("midnight"));
}

// The app killed outright while it saves, again and again: the file always parses and holds
// one whole generation of what was saved, never a mix, and never an older one than before.
TEST_F(SettingsFileTest, KillingTheAppWhileItSavesLeavesTheOldOrTheNewFile)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delayMs(0, 40);
    double lastGeneration = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QStringLiteral(LUMEVA_SETTINGS_PROBE), {QStringLiteral("write-loop"), path()});
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << writer.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(delayMs(random)));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));

        QSettings file(path(), QSettings::IniFormat);
        ASSERT_EQ(file.status(), QSettings::NoError);
        const double latitude = file.value("weatherLatitude").toDouble();
        EXPECT_GE(latitude, lastGeneration);
        EXPECT_EQ(file.value("weatherLongitude").toDouble(), -latitude);
        EXPECT_TRUE(file.value("weatherCityName").toString().startsWith(QStringLiteral("city %1 ").arg(latitude)));
        lastGeneration = latitude;
    }
    EXPECT_GT(lastGeneration, 1.0);
}

// What stands at the settings path is no file (a FIFO, a loop, a folder, a socket...): the
// store starts at once with the defaults, says so once, saves into the copy beside it, and
// leaves the path exactly as it was.
TEST_F(SettingsFileTest, APathThatIsNoFileIsNeitherWaitedOnNorReplaced)
{
    for (const PathThatIsNoFile& c : pathsThatAreNoFile()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath(QStringLiteral("lumeva.conf"));
        c.make(file);
        const QString linkTarget = QFileInfo(file).symLinkTarget();
        SettingsLog log;
        {
            FifoWatchdog watchdog(file);
            QElapsedTimer timer;
            timer.start();
            AppSettings settings(SettingsFile::open(file), secrets, loginItem);
            EXPECT_LT(timer.elapsed(), 1000);
            EXPECT_TRUE(settings.hoverHaptic());
            settings.setIslandTheme(QStringLiteral("midnight"));
            EXPECT_TRUE(settings.defaults().sync());
        }
        EXPECT_EQ(typeAt(file), c.type);
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), linkTarget);
        ASSERT_EQ(log.messages.size(), 1) << log.messages.join('\n').toStdString();
        EXPECT_TRUE(log.messages.front().contains(file));
        EXPECT_EQ(QSettings(SettingsFile::recoveredPath(file), QSettings::IniFormat).value("islandTheme"),
                  QStringLiteral("midnight"));
    }
}

// A save rewrites the lines of what changed and nothing else: a hand-edited value whose quote
// was never closed, odd spacing and comments stay byte for byte. The file is the user's alone.
TEST_F(SettingsFileTest, ASaveKeepsWhatItDidNotChangeByteForByte)
{
    const QByteArray handMade =
        "[General]\n"
        "islandTheme=\"midnight\n"
        "hoverHaptic = false\n"
        "; mine\n"
        "futureKey=@Variant(not ours\n";
    writeFile(path(), handMade);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    {
        const auto settings = open();
        EXPECT_EQ(settings->islandTheme(), QStringLiteral("midnight"));
        EXPECT_FALSE(settings->hoverHaptic());
        settings->setShowPercentages(false);
    }
    EXPECT_EQ(contentOf(path()), handMade + "showPercentages=false\n");
    EXPECT_EQ(modeOf(path()) & 07777, 0600u);
}

// The disk fills up: every save leaves the file whole, the first failure is logged once, the
// changes stay, and the first save with room again writes them all.
TEST_F(SettingsFileTest, AFullDiskKeepsTheFileWholeAndTheChangesForLater)
{
    writeFile(path(), "[General]\nhoverHaptic=false\nislandTheme=midnight\n");
    const QByteArray before = contentOf(path());
    SettingsLog log;
    const auto settings = open();
    {
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.active());
        settings->setIslandTheme(QStringLiteral("ocean"));
        EXPECT_FALSE(settings->defaults().sync());
        settings->setWeatherCityName(QStringLiteral("Bern"));
        EXPECT_FALSE(settings->defaults().sync());
    }
    EXPECT_EQ(contentOf(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lumeva.conf"});
    EXPECT_EQ(settings->defaults().status(), SettingsStore::AccessError);
    EXPECT_EQ(settings->islandTheme(), QStringLiteral("ocean"));
    ASSERT_EQ(log.messages.size(), 1) << log.messages.join('\n').toStdString();
    EXPECT_TRUE(log.messages.front().contains(path()));
    EXPECT_TRUE(log.messages.front().contains(QString::fromLocal8Bit(std::strerror(EFBIG))));

    EXPECT_TRUE(settings->defaults().sync());
    QSettings saved(path(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("islandTheme").toString(), QStringLiteral("ocean"));
    EXPECT_EQ(saved.value("weatherCityName").toString(), QStringLiteral("Bern"));
    EXPECT_EQ(saved.value("hoverHaptic").toString(), QStringLiteral("false"));
}

}  // namespace
