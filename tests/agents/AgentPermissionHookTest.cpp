#include "agents/AgentPermissionService.h"
#include "foundation/VirtualScheduler.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace {

QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

class HookFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home of sam");
        QDir().mkpath(home + "/.claude");
        // The virtual wall clock reads the real time, as the files written here do.
        scheduler.manualClock().setWallStart(
            QDateTime::currentDateTimeUtc().addMSecs(-qRound64(scheduler.now() * 1000)));
    }
    AgentPermissionService::Paths paths() const { return {home, root.filePath("data/Lumeva/permissions")}; }
    QString settingsPath() const { return home + "/.claude/settings.json"; }
    void writeSettings(const QByteArray& bytes) const
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readSettings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
    int ourEntries() const
    {
        int count = 0;
        const QJsonArray entries = json(readSettings()).value("hooks").toObject().value("PermissionRequest").toArray();
        for (const QJsonValue& entry : entries) {
            for (const QJsonValue& hook : entry.toObject().value("hooks").toArray())
                count += hook.toObject().value("command").toString().contains(AgentPermissionService::hookMarker);
        }
        return count;
    }

    QTemporaryDir root;
    QString home;
    VirtualScheduler scheduler;
};

}  // namespace

TEST_F(HookFiles, InstallKeepsTheUsersMembersAndAddsOneEntryAtTheEnd)
{
    writeSettings(R"json({"permissions":{"allow":["Bash(ls)"]},"env":{"A":"1"},
        "hooks":{"PermissionRequest":[{"hooks":[{"type":"command","command":"/usr/bin/mine"}]}]}})json");
    AgentPermissionService service(scheduler, paths());
    service.installHook();
    service.installHook();
    ASSERT_EQ(service.installError(), std::nullopt);
    const QJsonObject settings = json(readSettings());
    EXPECT_EQ(settings.value("env").toObject().value("A").toString(), QStringLiteral("1"));
    EXPECT_TRUE(settings.value("permissions").isObject());
    const QJsonArray entries = settings.value("hooks").toObject().value("PermissionRequest").toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value("hooks").toArray()[0].toObject().value("command").toString(),
              QStringLiteral("/usr/bin/mine"));
    const QJsonObject ours = entries[1].toObject().value("hooks").toArray()[0].toObject();
    EXPECT_EQ(ours.value("command").toString(),
              "'" + service.scriptPath() + "' " + QLatin1String(AgentPermissionService::hookMarker));
    EXPECT_EQ(ours.value("timeout").toInt(), 40);
    EXPECT_EQ(ours.value("type").toString(), QStringLiteral("command"));
    // The user's alone: the script runs for its owner only, the settings are theirs to read.
    EXPECT_EQ(modeOf(service.scriptPath()), 0700u);
    EXPECT_EQ(modeOf(QFileInfo(service.scriptPath()).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(settingsPath()), 0600u);
    EXPECT_EQ(modeOf(paths().requestFolder), 0700u);
    EXPECT_TRUE(readSettings().contains("\n    \""));  // indented
    EXPECT_TRUE(service.isHookInstalled());

    service.uninstallHook();
    EXPECT_EQ(ourEntries(), 0);
    EXPECT_FALSE(QFile::exists(service.scriptPath()));
    EXPECT_EQ(json(readSettings()).value("hooks").toObject().value("PermissionRequest").toArray().size(), 1);
}

// A folder on the way to the script that others can write would let them swap what the agent
// runs: the hook is not installed, the settings keep no entry, and the error names the folder.
TEST_F(HookFiles, AScriptFolderOthersCanWriteIsRefused)
{
    const QString settings = R"json({"env":{"A":"1"}})json";
    for (const QString relative : {"", "/.config", "/.config/lumeva"}) {
        SCOPED_TRACE(relative.toStdString());
        const QString folder = home + relative;
        ASSERT_TRUE(QDir().mkpath(folder));
        writeSettings(settings.toUtf8());
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        AgentPermissionService service(scheduler, paths());
        service.installHook();
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_TRUE(service.installError());
        EXPECT_TRUE(service.installError()->contains(folder + " can be written by others"))
            << service.installError()->toStdString();
        EXPECT_EQ(readSettings(), settings.toUtf8());
        EXPECT_FALSE(QFile::exists(service.scriptPath()));
        EXPECT_FALSE(service.isHookInstalled());

        service.installHook();
        EXPECT_EQ(service.installError(), std::nullopt);
        EXPECT_TRUE(service.isHookInstalled());
        service.uninstallHook();
    }
}

TEST_F(HookFiles, OnlyOurHookLeavesASharedEntryAndAnEmptyEntryGoes)
{
    const QJsonObject mine{{"type", "command"}, {"command", "/usr/bin/mine"}};
    const QJsonObject ours{{"type", "command"}, {"command", "'/x/hook.sh' # lumeva-permission-hook"}};
    const QJsonObject settings{
        {"hooks", QJsonObject{{"PermissionRequest", QJsonArray{QJsonObject{{"hooks", QJsonArray{mine, ours}}},
                                                               QJsonObject{{"hooks", QJsonArray{ours}}}}}}}};
    const QJsonArray entries =
        AgentPermissionService::withoutHook(settings).value("hooks").toObject().value("PermissionRequest").toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value("hooks").toArray(), QJsonArray{mine});

    const QJsonObject alone = AgentPermissionService::withoutHook(json(R"({"hooks":{"PermissionRequest":[
        {"hooks":[{"command":"x # lumeva-permission-hook"}]}]}})"));
    EXPECT_EQ(alone.value("hooks").toObject(), QJsonObject());
}

TEST_F(HookFiles, AnUnusableSettingsFileIsLeftAloneAndReported)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {{"not json", "{ \"env\": "}, {"an array", "[1, 2]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.content);
        AgentPermissionService service(scheduler, paths());
        service.installHook();
        EXPECT_TRUE(service.installError());
        EXPECT_EQ(readSettings(), c.content);
        EXPECT_FALSE(QFile::exists(service.scriptPath()));
        service.uninstallHook();
        EXPECT_TRUE(service.installError());
        EXPECT_EQ(readSettings(), c.content);
    }
    writeSettings("{}");
    ASSERT_EQ(::chmod(QFile::encodeName(settingsPath()).constData(), 0), 0);
    AgentPermissionService service(scheduler, paths());
    service.installHook();
    if (::geteuid() != 0) {
        EXPECT_TRUE(service.installError());
    }
}

TEST_F(HookFiles, ALinkedSettingsFileIsEditedInPlaceAndKeptPrivate)
{
    const QString real = root.filePath("dotfiles/claude-settings.json");
    QDir().mkpath(root.filePath("dotfiles"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"model":"opus"})");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, settingsPath()));
    AgentPermissionService service(scheduler, paths());
    service.installHook();
    ASSERT_EQ(service.installError(), std::nullopt);
    EXPECT_TRUE(QFileInfo(settingsPath()).isSymLink());
    EXPECT_EQ(modeOf(real), 0600u);
    EXPECT_EQ(ourEntries(), 1);
    EXPECT_EQ(json(readSettings()).value("model").toString(), QStringLiteral("opus"));
}

// The disk fills up: installing leaves Claude Code's settings as they were and writes no script;
// removing leaves both as installed; each time the error says why. With room again, both work.
TEST_F(HookFiles, AFullDiskLeavesTheSettingsAndTheScriptWhole)
{
    writeSettings(R"({"model":"opus"})");
    const QByteArray before = readSettings();
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    AgentPermissionService service(scheduler, paths());
    {
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.active());
        service.installHook();
    }
    ASSERT_TRUE(service.installError());
    EXPECT_TRUE(service.installError()->contains(tooLarge)) << service.installError()->toStdString();
    EXPECT_EQ(readSettings(), before);
    EXPECT_FALSE(QFile::exists(service.scriptPath()));

    service.installHook();
    ASSERT_EQ(service.installError(), std::nullopt);
    const QByteArray installed = readSettings();
    {
        FileSizeLimit limit(8);
        service.uninstallHook();
    }
    ASSERT_TRUE(service.installError());
    EXPECT_TRUE(service.installError()->contains(tooLarge));
    EXPECT_EQ(readSettings(), installed);
    EXPECT_TRUE(service.isHookInstalled());
    EXPECT_EQ(QDir(home + "/.claude").entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});

    service.uninstallHook();
    EXPECT_EQ(service.installError(), std::nullopt);
    EXPECT_EQ(json(readSettings()).value("model").toString(), QStringLiteral("opus"));
    EXPECT_EQ(ourEntries(), 0);
}

TEST(HookScript, PathsAreQuotedForTheShellAndLineBreaksRefused)
{
    EXPECT_EQ(AgentPermissionService::shellQuoted("/home/o'neil/$HOME `x`"), "'/home/o'\\''neil/$HOME `x`'");
    EXPECT_FALSE(AgentPermissionService::hookScript("/tmp/a\nb", "lumeva"));
    EXPECT_FALSE(AgentPermissionService::hookScript("/tmp/a", ""));
    const QString script = *AgentPermissionService::hookScript("/tmp/it's $here", "lumeva");
    EXPECT_TRUE(script.contains("DIR='/tmp/it'\\''s $here'\n"));
    EXPECT_TRUE(script.contains("pgrep -u \"$(id -u)\" -x \"$APP\""));
    EXPECT_TRUE(script.startsWith("#!/bin/bash\n# lumeva-permission-hook\n"));
    EXPECT_FALSE(script.endsWith('\n'));
}

// ---- The real script under bash --------------------------------------------------------------------------

namespace {

class HookRun : public HookFiles {
protected:
    // The path has a space, a quote and a dollar sign, which the script must take literally.
    AgentPermissionService::Paths paths() const { return {home, root.filePath("da'ta $x/permissions")}; }

    QString installScript(const QString& processName, int polls)
    {
        const QString path = root.filePath("hook.sh");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AgentPermissionService::hookScript(paths().requestFolder, processName, polls)->toUtf8());
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0755);
        QDir().mkpath(paths().requestFolder);
        ::chmod(QFile::encodeName(paths().requestFolder).constData(), 0700);
        return path;
    }

    // Waits for the condition while the process runs (the script polls every 0.2 s).
    template <typename Condition>
    static bool waitFor(QProcess& process, Condition condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (condition()) return true;
            process.waitForFinished(50);
        }
        return condition();
    }
};

}  // namespace

TEST_F(HookRun, ARequestAppearsAndTheDecisionComesBackExactly)
{
    if (QStandardPaths::findExecutable("pgrep").isEmpty()) GTEST_SKIP() << "pgrep (procps) is not installed";
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        AgentPermissionService service(scheduler, paths());
        QList<AgentPermissionRequest> announced;
        QObject::connect(&service, &AgentPermissionService::requestArrived,
                         [&](const AgentPermissionRequest& request) { announced << request; });
        const QString script = installScript(AgentPermissionService::processName(), 150);
        service.start();

        QProcess hook;
        hook.start("/bin/bash", {script});
        ASSERT_TRUE(hook.waitForStarted());
        hook.write(R"({"session_id":"s","cwd":"/w/app","tool_name":"Bash","tool_input":{"command":"rm -rf build"}})");
        hook.closeWriteChannel();
        ASSERT_TRUE(waitFor(hook, [&] {
            service.scan();
            return !service.pending().isEmpty();
        }));
        ASSERT_EQ(announced.size(), 1);
        EXPECT_EQ(service.current()->tool, QStringLiteral("Bash"));
        EXPECT_EQ(service.current()->detail(), QStringLiteral("rm -rf build"));

        service.decide(*service.current(), allow);
        EXPECT_TRUE(service.pending().isEmpty());
        ASSERT_TRUE(hook.waitForFinished(10000));
        EXPECT_EQ(hook.exitCode(), 0);
        EXPECT_EQ(hook.readAllStandardOutput(), AgentPermissionService::decisionDocument(allow));
        const QStringList left = QDir(paths().requestFolder).entryList({"*.json", "*.tmp"}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        service.stop();
    }
}

TEST_F(HookRun, WithoutTheAppTheScriptLeavesAtOnceAndSaysNothing)
{
    if (QStandardPaths::findExecutable("pgrep").isEmpty()) GTEST_SKIP() << "pgrep (procps) is not installed";
    const QString script = installScript("no-such-app-xy", 150);
    QProcess hook;
    hook.start("/bin/bash", {script});
    hook.write(R"({"tool_name":"Bash"})");
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(5000));
    EXPECT_EQ(hook.exitCode(), 0);
    EXPECT_TRUE(hook.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QDir(paths().requestFolder).entryList({"*.json"}, QDir::Files).isEmpty());
    QFile log(paths().requestFolder + "/hook.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("invoked pid="));
}

TEST_F(HookRun, UnansweredRequestsAreCleanedUpAfterThePolls)
{
    if (QStandardPaths::findExecutable("pgrep").isEmpty()) GTEST_SKIP() << "pgrep (procps) is not installed";
    const QString script = installScript(AgentPermissionService::processName(), 2);
    QProcess hook;
    hook.start("/bin/bash", {script});
    hook.write(R"({"tool_name":"Read"})");
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(5000));
    EXPECT_TRUE(hook.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QDir(paths().requestFolder).entryList({"*.json", "*.tmp"}, QDir::Files).isEmpty());
}

TEST_F(HookRun, AFolderOthersCouldWriteIsRefused)
{
    if (QStandardPaths::findExecutable("pgrep").isEmpty()) GTEST_SKIP() << "pgrep (procps) is not installed";
    const QString script = installScript(AgentPermissionService::processName(), 150);
    ASSERT_EQ(::chmod(QFile::encodeName(paths().requestFolder).constData(), 0777), 0);
    QProcess hook;
    hook.start("/bin/bash", {script});
    hook.write(R"({"tool_name":"Read"})");
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(5000));
    EXPECT_TRUE(QDir(paths().requestFolder).entryList(QDir::Files).isEmpty());

    AgentPermissionService service(scheduler, paths());
    service.start();
    EXPECT_FALSE(service.isRunning());
    EXPECT_TRUE(service.installError());

    // A link in the folder's place is refused as well.
    const QString linked = root.filePath("linked");
    QDir().mkpath(root.filePath("elsewhere"));
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), linked));
    AgentPermissionService viaLink(scheduler, {home, linked});
    viaLink.start();
    EXPECT_FALSE(viaLink.isRunning());
    viaLink.installHook();
    EXPECT_TRUE(viaLink.installError());
    EXPECT_FALSE(QFile::exists(viaLink.scriptPath()));
}

// ---- Reading the folder -------------------------------------------------------------------------------------

namespace {

class RequestFolder : public HookFiles {
protected:
    void SetUp() override
    {
        HookFiles::SetUp();
        QDir().mkpath(paths().requestFolder);
        ::chmod(QFile::encodeName(paths().requestFolder).constData(), 0700);
    }
    void drop(const QString& name, const QByteArray& content, double age) const
    {
        const QString path = paths().requestFolder + "/" + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const qint64 at = scheduler.clock().wallNow().toSecsSinceEpoch() - qint64(age);
        const struct timespec times[2] = {{at, 0}, {at, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    bool exists(const QString& name) const { return QFile::exists(paths().requestFolder + "/" + name); }
};

}  // namespace

TEST_F(RequestFolder, ScanShowsOpenRequestsOnceAndSweepsLeftovers)
{
    drop("1-a.request.json", R"({"tool_name":"Bash","tool_input":{"command":"ls"}})", 2);
    drop("2-b.request.json", R"({"tool_name":"Read"})", 20);
    drop("3-old.request.json", R"({"tool_name":"Read"})", 31);
    drop("4-decided.request.json", R"({"tool_name":"Read"})", 1);
    drop("4-decided.decision.json", "{}", 1);
    drop("5-bad.request.json", "not json", 1);
    drop("6-stale.request.json", R"({"tool_name":"Read"})", 91);
    drop("6-stale.decision.json", "{}", 91);
    drop("7-late.decision.json", "{}", 95);
    drop("8-half.request.json.tmp", "{", 95);
    drop("9-recent.decision.json", "{}", 10);
    drop("10-cut.decision.json.lumeva-unfinished-save-a1B2c3", "{", 95);

    AgentPermissionService service(scheduler, paths());
    int announced = 0;
    QObject::connect(&service, &AgentPermissionService::requestArrived, [&](const AgentPermissionRequest& request) {
        ++announced;
        EXPECT_FALSE(service.pending().contains(request));  // announced before it is listed
    });
    int published = 0;
    QObject::connect(&service, &AgentPermissionService::pendingChanged, [&] { ++published; });
    service.start();
    ASSERT_EQ(service.pending().size(), 2);
    EXPECT_EQ(service.pending()[0].id, QStringLiteral("1-a"));
    EXPECT_EQ(service.pending()[1].id, QStringLiteral("2-b"));
    EXPECT_EQ(service.pending()[0].receivedAt, service.pending()[1].receivedAt);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(exists("6-stale.request.json"));
    EXPECT_FALSE(exists("6-stale.decision.json"));
    EXPECT_FALSE(exists("7-late.decision.json"));
    EXPECT_FALSE(exists("8-half.request.json.tmp"));
    EXPECT_TRUE(exists("9-recent.decision.json"));
    EXPECT_FALSE(exists("10-cut.decision.json.lumeva-unfinished-save-a1B2c3"));
    EXPECT_TRUE(exists("3-old.request.json"));
    EXPECT_TRUE(service.isSweeping());

    // Carried over: no second announcement, no republishing.
    scheduler.advance(AgentPermissionService::sweepInterval);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(published, 1);

    // Deciding writes the decision at once; the next scan keeps the request out.
    const AgentPermissionRequest first = service.pending()[0];
    service.decide(first, false);
    EXPECT_EQ(published, 2);
    QFile decision(paths().requestFolder + "/1-a.decision.json");
    ASSERT_TRUE(decision.open(QIODevice::ReadOnly));
    EXPECT_EQ(decision.readAll(), AgentPermissionService::decisionDocument(false));
    EXPECT_EQ(modeOf(decision.fileName()), 0600u);
    service.scan();
    EXPECT_EQ(service.pending().size(), 1);

    // Once the folder is empty, the sweep stops.
    for (const QString& name : QDir(paths().requestFolder).entryList(QDir::Files))
        QFile::remove(paths().requestFolder + "/" + name);
    service.scan();
    EXPECT_FALSE(service.isSweeping());
    EXPECT_TRUE(service.pending().isEmpty());

    service.stop();
    drop("10-again.request.json", R"({"tool_name":"Bash"})", 0);
    service.start();
    EXPECT_EQ(announced, 3);
}

// The folder removed while the app runs ("rm -r"), as the hook makes it again ("mkdir -p"): the
// sweep looks for it, finds the request dropped there, and stops once the folder is watched again.
TEST_F(RequestFolder, AFolderRemovedAndMadeAgainIsSweptUntilItIsWatchedAgain)
{
    AgentPermissionService service(scheduler, paths());
    service.start();
    EXPECT_FALSE(service.isSweeping());

    ASSERT_TRUE(QDir(paths().requestFolder).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.isSweeping(); }, 5000));
    scheduler.advance(AgentPermissionService::sweepInterval);
    EXPECT_TRUE(service.isSweeping()) << "no folder yet";

    ASSERT_TRUE(QDir().mkpath(paths().requestFolder));
    drop("1-a.request.json", R"({"tool_name":"Read"})", 0);
    scheduler.advance(AgentPermissionService::sweepInterval);
    ASSERT_EQ(service.pending().size(), 1);

    // Watched again: a request comes without a sweep, and an empty folder ends the sweep.
    drop("2-b.request.json", R"({"tool_name":"Bash"})", 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.pending().size() == 2; }, 5000));
    for (const QString& name : QDir(paths().requestFolder).entryList(QDir::Files))
        QFile::remove(paths().requestFolder + "/" + name);
    service.scan();
    EXPECT_TRUE(service.pending().isEmpty());
    EXPECT_FALSE(service.isSweeping());
}

TEST_F(RequestFolder, RequestsAreReadWithoutFollowingLinks)
{
    const QString secret = root.filePath("secret.json");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"tool_name":"Bash"})");
    }
    ASSERT_TRUE(QFile::link(secret, paths().requestFolder + "/1-link.request.json"));
    AgentPermissionService service(scheduler, paths());
    service.start();
    EXPECT_TRUE(service.pending().isEmpty());
}

TEST_F(RequestFolder, AnAnswerThatCannotBeWrittenLeavesTheRequestOpen)
{
    // Each obstacle sits where the answer has to go; answering works once it is gone.
    for (const char* obstacle : {"1-a.decision.json"}) {
        SCOPED_TRACE(obstacle);
        drop("1-a.request.json", R"({"tool_name":"Bash","tool_input":{"command":"ls"}})", 2);
        const QString blocked = paths().requestFolder + "/" + obstacle;
        ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
        AgentPermissionService service(scheduler, paths());
        service.start();
        ASSERT_EQ(service.pending().size(), 1);

        EXPECT_FALSE(service.decide(service.pending().first(), true));
        ASSERT_EQ(service.pending().size(), 1);
        if (QLatin1String(obstacle) == QLatin1String("1-a.decision.json")) {
            EXPECT_EQ(QDir(paths().requestFolder).entryList({"*unfinished-save*"}, QDir::Files), QStringList())
                << "no half-made answer is left behind";
        }
        service.scan();
        EXPECT_EQ(service.pending().size(), 1) << "still open for the hook";

        ASSERT_TRUE(QDir(blocked).removeRecursively());
        EXPECT_TRUE(service.decide(service.pending().first(), true));
        EXPECT_TRUE(service.pending().isEmpty());
        QFile decision(paths().requestFolder + "/1-a.decision.json");
        ASSERT_TRUE(decision.open(QIODevice::ReadOnly));
        EXPECT_EQ(decision.readAll(), AgentPermissionService::decisionDocument(true));
        service.stop();
        for (const QString& name : QDir(paths().requestFolder).entryList(QDir::Files))
            QFile::remove(paths().requestFolder + "/" + name);
    }
}
