#include "sensing/PrivacyUseMonitor.h"

#include "platform/CaptureDeviceUse.h"
#include "platform/fakes/FakeCaptureDeviceUse.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The monitor on devices the test plays, with what each `readingChanged` saw.
struct PrivacyUseMonitorTest : ::testing::Test {
    PrivacyUseMonitorTest()
    {
        QObject::connect(&monitor, &PrivacyUseMonitor::readingChanged,
                         [this] { seen.emplace_back(monitor.cameraOn(), monitor.microphoneOn()); });
    }

    FakeCaptureDeviceUse devices;
    PrivacyUseMonitor monitor{devices};
    std::vector<std::pair<bool, bool>> seen;
};

using Seen = std::vector<std::pair<bool, bool>>;

TEST_F(PrivacyUseMonitorTest, ReportsEachChangedReadingOnceWithBothValuesPublished)
{
    monitor.start();
    EXPECT_TRUE(devices.running);
    devices.report(true, true);
    devices.report(true, true);
    devices.report(true, false);
    monitor.takeReading(false, false);
    EXPECT_EQ(seen, (Seen{{true, true}, {true, false}, {false, false}}));
}

TEST_F(PrivacyUseMonitorTest, StartTakesTheDevicesReadingAtOnce)
{
    devices.report(false, true);  // a program recorded before the monitor ran
    EXPECT_TRUE(seen.empty());
    monitor.start();
    EXPECT_EQ(seen, (Seen{{false, true}}));
    monitor.start();  // nothing while running
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(PrivacyUseMonitorTest, StopClearsBothValuesWithoutReporting)
{
    monitor.start();
    devices.report(true, false);

    monitor.stop();
    EXPECT_FALSE(devices.running);
    EXPECT_FALSE(monitor.cameraOn());
    EXPECT_FALSE(monitor.microphoneOn());
    EXPECT_EQ(seen.size(), 1u);

    monitor.start();  // in use again after a restart: reported anew
    EXPECT_EQ(seen, (Seen{{true, false}, {true, false}}));
}

// A backend's reading queued before the stop, or a late call, must not light the indicator of a
// monitor that is off.
TEST_F(PrivacyUseMonitorTest, ReadingsAfterStopAreDropped)
{
    monitor.start();
    monitor.stop();
    devices.report(true, true);
    monitor.takeReading(true, false);
    EXPECT_FALSE(monitor.cameraOn());
    EXPECT_FALSE(monitor.microphoneOn());
    EXPECT_TRUE(seen.empty());
}

}  // namespace
