#include "agents/ClaudeUsageService.h"
#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

TEST(ClaudeUsageService, ThePreviewShowsTwoEstimatedWindowsUntilStopped)
{
    VirtualScheduler scheduler;
    ClaudeUsageService service(scheduler);
    service.start();
    service.setLastError(QStringLiteral("No Claude Code sessions found yet"));
    service.injectPreview();

    const QDateTime now = scheduler.clock().wallNow();
    ASSERT_TRUE(service.usage());
    EXPECT_TRUE(service.demoFrozen());
    EXPECT_EQ(service.usage()->fetchedAt, now);
    EXPECT_EQ(
        service.usage()->windows,
        (QList<ClaudePlanUsage::Window>{{QString::fromUtf16(u"5-hour \u00B7 estimate"), 0.54, now.addSecs(9000)},
                                        {QString::fromUtf16(u"Weekly \u00B7 estimate"), 0.67, now.addSecs(252000)}}));
    EXPECT_EQ(service.lastError(), QStringLiteral("No Claude Code sessions found yet"));

    service.stop();
    EXPECT_EQ(service.usage(), std::nullopt);
    EXPECT_EQ(service.lastError(), std::nullopt);
    EXPECT_FALSE(service.isRunning());
}
