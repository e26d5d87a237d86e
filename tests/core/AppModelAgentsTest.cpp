#include "support/AppModelHarness.h"

#include "agents/AgentPermissionService.h"
#include "skins/FrontmostAppMonitor.h"

#include <gtest/gtest.h>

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
    service.onNewRequest(request);
    h.scheduler.runPending();
}

}  // namespace

TEST(AppModelAgents, ARequestWithoutAnAgentStillOpensTheIsland)
{
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    ASSERT_FALSE(h.model.displayedAgent());
    arrive(h, bashRequest("1"));
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
    ASSERT_TRUE(h.model.agentForPanel());
    EXPECT_EQ(h.model.agentForPanel()->app.name, QStringLiteral("Claude"));
    EXPECT_EQ(h.model.agentForPanel()->status, std::nullopt);
    EXPECT_EQ(h.model.shownPermissionRequest()->id, QStringLiteral("1"));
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
    EXPECT_EQ(h.model.shownPermissionRequest(), std::nullopt);
    EXPECT_EQ(h.model.agentForPanel(), std::nullopt);
}

TEST(AppModelAgents, TheLastAnswerClosesThePinnedIslandAfterAMoment)
{
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    arrive(h, bashRequest("1"));
    arrive(h, bashRequest("2"));
    h.model.answerPermission(bashRequest("1"), true);
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));  // one still waits
    h.model.answerPermission(bashRequest("2"), false);
    h.advance(0.44);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
    h.advance(0.02);
    EXPECT_FALSE(h.model.presentation().isExpanded());
}

TEST(AppModelAgents, TheTourPreviewFreezesAMadeUpSessionUntilRestored)
{
    AppModelHarness h;
    h.model.start();
    h.model.injectAgentPreview(AgentStatus::State::waiting);
    FrontmostAppMonitor& monitor = h.model.services().frontmostApp();
    EXPECT_TRUE(monitor.debugFrozenAgent());
    ASSERT_TRUE(monitor.agent());
    EXPECT_EQ(monitor.agent()->state, AgentStatus::State::waiting);
    EXPECT_TRUE(monitor.agent()->endedOnAssistant);
    ASSERT_EQ(monitor.agent()->samples.size(), 40);
    EXPECT_EQ(monitor.agent()->samples.first().total, 18900);
    EXPECT_EQ(monitor.agent()->samples.last().total, 60660);
    ASSERT_TRUE(h.model.displayedAgent());
    EXPECT_EQ(h.model.displayedAgent()->status->model, QStringLiteral("Opus 4.8"));
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::skin);

    // Reads are suspended meanwhile.
    monitor.refreshAgentState();
    h.scheduler.runPending();
    EXPECT_TRUE(monitor.agent());

    h.model.restoreAgentPreview();
    h.scheduler.runPending();
    EXPECT_FALSE(monitor.debugFrozenAgent());
    EXPECT_EQ(monitor.agent(), std::nullopt);
}
