#include "support/AppModelHarness.h"

#include "agents/AgentPermissionService.h"
#include "agents/ClaudeUsageService.h"
#include "skins/FrontmostAppMonitor.h"
#include "support/ClaudeCodeLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using A = island::IslandActivity;
using P = island::IslandPresentation;

namespace {

AgentPermissionRequest bashRequest(const QString& id)
{
    return AgentPermissionRequest{id,
                                  {},
                                  QStringLiteral("/home/sam/app"),
                                  QStringLiteral("Bash"),
                                  QJsonObject{{"command", "npm test"}},
                                  QDateTime::currentDateTimeUtc()};
}

// A request as the service announces it: listed, then handed to the model.
void arrive(AppModelHarness& h, const AgentPermissionRequest& request)
{
    AgentPermissionService& service = h.model.services().agentPermissions();
    QList<AgentPermissionRequest> pending = service.pending();
    pending << request;
    service.setPending(pending);
    emit service.requestArrived(request);
    h.scheduler.runPending();
}

// A request file as Claude Code's hook script drops it: written aside, then moved into place.
void dropRequest(AgentPermissionService& service, const QString& id, const QByteArray& json)
{
    const QString path = service.requestFolder() + "/" + id + ".request.json";
    QFile file(path + ".tmp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    ASSERT_TRUE(QFile::rename(path + ".tmp", path));
}

}  // namespace

// The service names a new request before its list holds it, as it reads the folder.
TEST(AppModelAgents, ALoneRequestFromTheFolderOpensTheAgentPanel)
{
    enum class Front { nothing, claude, calendarOpen };
    for (const Front front : {Front::nothing, Front::claude, Front::calendarOpen}) {
        SCOPED_TRACE(int(front));
        AppModelHarness h;
        h.settings.setAgentPermissionsEnabled(true);
        h.model.start();
        AgentPermissionService& service = h.model.services().agentPermissions();
        ASSERT_TRUE(service.isRunning());
        if (front == Front::claude)
            h.model.services().frontmostApp().setApp(FrontmostApp{"com.anthropic.claudefordesktop", "Claude", 7, {}});
        if (front == Front::calendarOpen) h.model.select(A::calendar);
        h.scheduler.runPending();
        EXPECT_EQ(h.model.agents().displayed().has_value(), front == Front::claude);

        dropRequest(service, "1734250000-4242",
                    R"({"session_id":"9f1c","transcript_path":"/home/sam/.claude/projects/-home-sam-app/9f1c.jsonl",)"
                    R"("cwd":"/home/sam/app","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
                    R"("tool_input":{"command":"npm test","description":"Run the tests"}})");
        service.scan();  // what the folder's change event runs
        h.scheduler.runPending();
        if (front == Front::calendarOpen) {
            EXPECT_EQ(h.model.presentation(), P::expanded(A::calendar)) << "an open island is not taken over";
            h.model.closeExpanded();
            h.scheduler.runPending();
        }
        EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
        EXPECT_TRUE(h.model.isPinnedOpen());
        ASSERT_TRUE(h.model.agents().panelAgent());
        ASSERT_TRUE(h.model.agents().shownRequest());
        EXPECT_EQ(h.model.agents().shownRequest()->detail(), QStringLiteral("npm test"));
    }
}

// Claude Code's side end to end: the hook script drops the request, the island opens on it and
// the answer given there is what the script prints back.
TEST(AppModelAgents, TheHookScriptsRequestOpensTheIslandAndAllowReachesTheScript)
{
    if (QStandardPaths::findExecutable("pgrep").isEmpty()) GTEST_SKIP() << "pgrep (procps) is not installed";
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    AgentPermissionService& service = h.model.services().agentPermissions();
    const QString script = h.dir.filePath("hook.sh");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AgentPermissionService::hookScript(service.requestFolder(), AgentPermissionService::processName())
                       ->toUtf8());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);

    QProcess hook;
    hook.start("/bin/bash", {script});
    ASSERT_TRUE(hook.waitForStarted());
    hook.write(R"({"session_id":"9f1c","cwd":"/home/sam/app","hook_event_name":"PermissionRequest",)"
               R"("tool_name":"Bash","tool_input":{"command":"rm -rf build"}})");
    hook.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (h.model.presentation() != P::expanded(A::skin) && waited.elapsed() < 10000) {
        hook.waitForFinished(50);
        QCoreApplication::processEvents();  // the folder watch
        h.scheduler.runPending();
    }
    ASSERT_EQ(h.model.presentation(), P::expanded(A::skin));
    ASSERT_TRUE(h.model.agents().shownRequest());
    h.model.agents().answer(*h.model.agents().shownRequest(), true);
    ASSERT_TRUE(hook.waitForFinished(10000));
    EXPECT_EQ(hook.readAllStandardOutput(), AgentPermissionService::decisionDocument(true));
    h.advance(0.5);
    EXPECT_FALSE(h.model.presentation().isExpanded());
}

TEST(AppModelAgents, ARequestWithoutAnAgentStillOpensTheIsland)
{
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    ASSERT_FALSE(h.model.agents().displayed());
    arrive(h, bashRequest("1"));
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
    ASSERT_TRUE(h.model.agents().panelAgent());
    EXPECT_EQ(h.model.agents().panelAgent()->app.name, QStringLiteral("Claude"));
    EXPECT_EQ(h.model.agents().panelAgent()->status, std::nullopt);
    EXPECT_EQ(h.model.agents().shownRequest()->id, QStringLiteral("1"));
}

TEST(AppModelAgents, ARequestWaitsForAnIslandOpenElsewhereToClose)
{
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    h.model.select(A::calendar);
    arrive(h, bashRequest("1"));
    EXPECT_EQ(h.model.presentation(), P::expanded(A::calendar));
    h.model.closeExpanded();
    h.scheduler.runPending();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
}

TEST(AppModelAgents, RequestsAreIgnoredWhileTheSettingIsOff)
{
    AppModelHarness h;
    h.model.start();
    arrive(h, bashRequest("1"));
    EXPECT_FALSE(h.model.presentation().isExpanded());
    EXPECT_EQ(h.model.agents().shownRequest(), std::nullopt);
    EXPECT_EQ(h.model.agents().panelAgent(), std::nullopt);
}

TEST(AppModelAgents, TheLastAnswerClosesThePinnedIslandAfterAMoment)
{
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    arrive(h, bashRequest("1"));
    arrive(h, bashRequest("2"));
    h.model.agents().answer(bashRequest("1"), true);
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));  // one still waits
    h.model.agents().answer(bashRequest("2"), false);
    h.advance(0.44);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
    h.advance(0.02);
    EXPECT_FALSE(h.model.presentation().isExpanded());
}

TEST(AppModelAgents, TheTourPreviewFreezesAMadeUpSessionUntilRestored)
{
    AppModelHarness h;
    h.model.start();
    h.model.agents().injectPreview(AgentStatus::State::waiting);
    FrontmostAppMonitor& monitor = h.model.services().frontmostApp();
    EXPECT_TRUE(monitor.debugFrozenAgent());
    ASSERT_TRUE(monitor.agent());
    EXPECT_EQ(monitor.agent()->state, AgentStatus::State::waiting);
    EXPECT_TRUE(monitor.agent()->endedOnAssistant);
    ASSERT_EQ(monitor.agent()->samples.size(), 40);
    EXPECT_EQ(monitor.agent()->samples.first().total, 18900);
    EXPECT_EQ(monitor.agent()->samples.last().total, 60660);
    ASSERT_TRUE(h.model.agents().displayed());
    EXPECT_EQ(h.model.agents().displayed()->status->model, QStringLiteral("Opus 4.8"));
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::skin);

    // Reads are suspended meanwhile.
    monitor.refreshAgentState();
    h.scheduler.runPending();
    EXPECT_TRUE(monitor.agent());

    h.model.agents().restorePreview();
    h.scheduler.runPending();
    EXPECT_FALSE(monitor.debugFrozenAgent());
    EXPECT_EQ(monitor.agent(), std::nullopt);
}

// The estimate read at start found no Claude Code log; the first session's log appears: the
// usage side reads it as the session shows, not at the next refresh minutes later.
TEST(AppModelAgents, TheFirstSessionLogBringsThePlanUsageAtOnce)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    AppModelHarness h(HarnessSources{.agentHome = home.path()});
    h.scheduler.manualClock().setWallStart(
        QDateTime::currentDateTimeUtc().addMSecs(-qRound64(h.scheduler.now() * 1000)));
    h.model.start();
    ClaudeUsageService& usage = h.model.services().claudeUsage();
    const auto until = [&](auto done) {
        return QTest::qWaitFor(
            [&] {
                h.scheduler.runPending();
                return done();
            },
            10000);
    };
    ASSERT_TRUE(until([&] { return usage.lastError().has_value(); }));
    EXPECT_EQ(usage.lastError(), QStringLiteral("No Claude Code sessions found yet"));

    ClaudeCodeLog log(home.path(), "5d2f8a10-1c4e-4b7a-9e3d-6f1a2b3c4d5e", "/home/sam/webapp");
    log.exchange("Add the migration", "claude-opus-4-5-20251101", 150000, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(until([&] { return h.model.agents().displayed().has_value(); }));
    ASSERT_TRUE(until([&] { return usage.usage().has_value(); }));
    EXPECT_EQ(usage.lastError(), std::nullopt);
    EXPECT_LT(h.elapsed(), ClaudeUsageService::refreshInterval);
}
