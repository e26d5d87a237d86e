#include "sensing/PrivacyUseMonitor.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PrivacyUseMonitor, ReportsEachChangedReadingOnceWithBothValuesPublished)
{
    VirtualScheduler scheduler;
    PrivacyUseMonitor monitor(scheduler);
    std::vector<std::pair<bool, bool>> seen;
    monitor.onChange = [&] { seen.emplace_back(monitor.cameraOn(), monitor.microphoneOn()); };

    monitor.start();
    monitor.takeReading(true, true);
    monitor.takeReading(true, true);
    monitor.takeReading(true, false);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}}));
}

TEST(PrivacyUseMonitor, StopClearsBothValuesWithoutReporting)
{
    VirtualScheduler scheduler;
    PrivacyUseMonitor monitor(scheduler);
    int changes = 0;
    monitor.onChange = [&] { ++changes; };
    monitor.start();
    monitor.takeReading(true, false);

    monitor.stop();
    EXPECT_FALSE(monitor.cameraOn());
    EXPECT_FALSE(monitor.microphoneOn());
    EXPECT_EQ(changes, 1);

    monitor.start();
    monitor.takeReading(true, false);  // in use again after a restart: reported anew
    EXPECT_EQ(changes, 2);
}
