// Claude Code asking through the hook script the app installs, with the island's expanded skin
// card on screen: the prompt, its Allow and Deny, and the session they are shown with.
#include "shell/agents/AgentViews.h"
#include "shell/stage/ExpandedIslandView.h"
#include "shell/skins/SkinViews.h"

#include "agents/AgentPermissionService.h"
#include "core/AppServices.h"
#include "skins/FrontmostAppMonitor.h"
#include "support/AppModelHarness.h"
#include "support/ClaudeCodeLog.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using A = island::IslandActivity;
using P = island::IslandPresentation;

namespace {

constexpr int kWaitMs = 10000;

class AgentPermissionPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pgrep").isEmpty()) GTEST_SKIP() << "pgrep (procps) is not installed";
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(home.path() + "/.claude");
    }
    void TearDown() override
    {
        if (hook.state() != QProcess::NotRunning) {
            hook.kill();
            hook.waitForFinished();
        }
        if (h) h->model.stop();
    }

    // The app as the user set it up: prompts answered from the island, the hook installed.
    void startApp(bool backgroundAgents)
    {
        // Installed afresh, for this app's request folder.
        QFile::remove(home.path() + "/.claude/settings.json");
        h = std::make_unique<AppModelHarness>(HarnessSources{.agentHome = home.path()});
        // The logs and the request files carry the real time.
        h->scheduler.manualClock().setWallStart(
            QDateTime::currentDateTimeUtc().addMSecs(-qRound64(h->scheduler.now() * 1000)));
        h->settings.setAgentPermissionsEnabled(true);
        h->settings.setAgentBackgroundEnabled(backgroundAgents);
        h->model.start();
        ASSERT_TRUE(h->model.services().agentPermissions().isHookInstalled());
    }

    void chromiumInFront()
    {
        h->model.services().frontmostApp().start();
        h->activeWindow.activate(WindowIdentity{"Chromium", "chromium", 4242}, "Pull requests - Chromium", 77);
        ASSERT_TRUE(h->model.activeSkinApp());
    }

    // Claude Code runs the installed script with the prompt on its standard input.
    void ask(const QString& sessionID, const QString& cwd)
    {
        hook.start("/bin/bash", {h->model.services().agentPermissions().scriptPath()});
        ASSERT_TRUE(hook.waitForStarted());
        const QJsonObject request{
            {"session_id", sessionID},
            {"transcript_path", home.path() + "/.claude/projects/x/" + sessionID + ".jsonl"},
            {"cwd", cwd},
            {"hook_event_name", "PermissionRequest"},
            {"tool_name", "Bash"},
            {"tool_input", QJsonObject{{"command", "npm run migrate"}, {"description", "Run the migration"}}}};
        hook.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
        hook.closeWriteChannel();
    }

    // Runs the island's turns until `done` (the folder watch and the log reader answer on
    // their own threads).
    template <typename Done>
    bool until(Done done)
    {
        return QTest::qWaitFor(
            [&] {
                h->scheduler.runPending();
                return done();
            },
            kWaitMs);
    }

    QTemporaryDir home;
    std::unique_ptr<AppModelHarness> h;
    QProcess hook;
};

}  // namespace

// Chromium in front and its card open or about to open: the request still shows its Allow and
// Deny, with background agents off, on, and with a Claude Code session working meanwhile; the
// answer reaches the script.
TEST_F(AgentPermissionPrompt, ARequestShowsItsPromptWhateverSkinIsInFront)
{
    struct Case {
        const char* name;
        bool backgroundAgents;
        bool sessionRunning;
        bool cardOpen;
    };
    const Case cases[] = {
        {"background agents off", false, false, false},
        {"background agents on", true, false, false},
        {"a Claude session running", true, true, false},
        {"the browser's card open", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sessionRunning) {
            ClaudeCodeLog log(home.path(), "5d2f8a10-1c4e-4b7a-9e3d-6f1a2b3c4d5e", "/home/sam/webapp");
            log.exchange("Add the migration", "claude-opus-4-5-20251101", 150000, QDateTime::currentDateTimeUtc());
        }
        startApp(c.backgroundAgents);
        chromiumInFront();
        if (c.cardOpen) h->model.select(A::skin);
        {
            ExpandedIslandView island(h->model, h->scheduler);
            island.resize(560, 220);
            island.show();
            // The skin's card, once the island shows it.
            const auto view = [&] { return island.findChild<SkinExpandedView*>(); };
            if (c.cardOpen) {
                ASSERT_TRUE(view());
                ASSERT_EQ(view()->content(), SkinExpandedView::Content::browser);
            }

            ask("5d2f8a10-1c4e-4b7a-9e3d-6f1a2b3c4d5e", "/home/sam/webapp");
            ASSERT_TRUE(until([&] { return h->model.presentation() == P::expanded(A::skin); }));
            ASSERT_TRUE(until([&] { return view() && view()->content() == SkinExpandedView::Content::agent; }));
            auto* panel = view()->findChild<AgentExpandedView*>();
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->allowButton()->isVisible());
            EXPECT_TRUE(panel->denyButton()->isVisible());
            EXPECT_EQ(panel->headlineText(), QStringLiteral("Allow Bash?"));
            EXPECT_EQ(panel->projectText(), QStringLiteral("webapp"));

            h->advance(AgentExpandedView::armDelay);
            ASSERT_TRUE(panel->isAllowArmed());
            panel->allowButton()->click();
            ASSERT_TRUE(hook.waitForFinished(kWaitMs));
            EXPECT_EQ(hook.readAllStandardOutput(), AgentPermissionService::decisionDocument(true));
            // Answered, the card is the browser's again.
            EXPECT_EQ(view()->content(), SkinExpandedView::Content::browser);
        }
        h->model.stop();
        h.reset();
    }
}

// Two Claude Code sessions: the newer one works on the API, the older one asks. The prompt
// shows the project, model and context of the session that asks.
TEST_F(AgentPermissionPrompt, ThePromptShowsTheSessionThatAsks)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ClaudeCodeLog webapp(home.path(), "5d2f8a10-1c4e-4b7a-9e3d-6f1a2b3c4d5e", "/home/sam/webapp");
    webapp.exchange("Add the migration", "claude-opus-4-5-20251101", 150000, now.addSecs(-60));
    ClaudeCodeLog api(home.path(), "0b9e7c61-3a2d-4f5e-8c1b-2d3e4f5a6b7c", "/home/sam/api");
    api.exchange("Speed up the search", "claude-sonnet-4-5-20250929", 40000, now);
    startApp(true);
    ASSERT_TRUE(until([&] { return h->model.agents().displayed().has_value(); }));
    ASSERT_EQ(h->model.agents().displayed()->status->project, QStringLiteral("api"));

    h->model.select(A::skin);
    ExpandedIslandView island(h->model, h->scheduler);
    island.resize(560, 220);
    island.show();
    ask("5d2f8a10-1c4e-4b7a-9e3d-6f1a2b3c4d5e", "/home/sam/webapp");
    ASSERT_TRUE(until([&] {
        const auto agent = h->model.agents().panelAgent();
        return h->model.agents().shownRequest() && agent && agent->status;
    }));
    const AgentStatus asking = *h->model.agents().panelAgent()->status;
    EXPECT_EQ(asking.project, QStringLiteral("webapp"));
    EXPECT_EQ(asking.model, QStringLiteral("Opus 4.5"));
    EXPECT_EQ(asking.contextTokens, 150000);
    EXPECT_EQ(asking.contextLimit, 200000);
    auto* panel = island.findChild<AgentExpandedView*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->projectText(), QStringLiteral("webapp"));

    // A request whose session has no log here shows no other session's figures.
    h->model.agents().answer(*h->model.agents().shownRequest(), false);
    ASSERT_TRUE(hook.waitForFinished(kWaitMs));
    QSignalSpy read(&h->model.agents(), &AgentController::permissionSessionChanged);
    ask("7e6d5c4b-0000-4000-8000-000000000000", "/home/sam/elsewhere");
    ASSERT_TRUE(until([&] { return h->model.agents().shownRequest() && read.count() >= 2; }));  // asked, answered
    ASSERT_TRUE(h->model.agents().panelAgent());
    EXPECT_EQ(h->model.agents().panelAgent()->status, std::nullopt);
    EXPECT_EQ(panel->projectText(), QStringLiteral("elsewhere"));
}
