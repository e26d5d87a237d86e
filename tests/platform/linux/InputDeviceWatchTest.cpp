#include "platform/InputDeviceWatch.h"
#include "platform/linux/UdevInputDeviceWatch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(UdevInputDeviceWatch, OnlyInputNodesAreDevices)
{
    struct Case {
        const char* sysname;
        bool device;
    };
    const Case cases[] = {{"input0", true},   {"input123", true}, {"event3", false}, {"mouse0", false},
                          {"js0", false},     {"mice", false},    {"input", false},  {"input1x", false},
                          {"xinput1", false}, {"input-1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(UdevInputDeviceWatch::isDeviceNode(QString::fromLatin1(c.sysname)), c.device) << c.sysname;
}

// This machine's own devices, however many (a container may have none): each one an inputN node
// whose path is under /sys.
TEST(UdevInputDeviceWatch, PresentDevicesAreInputNodesOfThisMachine)
{
    for (const InputDeviceRecord& device : UdevInputDeviceWatch::present()) {
        EXPECT_TRUE(device.syspath.startsWith(QLatin1String("/sys/"))) << device.syspath.toStdString();
        EXPECT_TRUE(UdevInputDeviceWatch::isDeviceNode(device.syspath.section(u'/', -1)))
            << device.syspath.toStdString();
    }
}

// Watching or not (without a netlink socket it cannot), start reports the present devices at
// most once each and stop may come any number of times.
TEST(UdevInputDeviceWatch, StartReportsWhatIsPresentOnlyWhenItCanWatch)
{
    UdevInputDeviceWatch watch;
    QSignalSpy attached(&watch, &InputDeviceWatch::attached);
    const bool watching = watch.start();
    const std::size_t present = UdevInputDeviceWatch::present().size();
    EXPECT_EQ(static_cast<std::size_t>(attached.count()), watching ? present : 0u);
    EXPECT_EQ(watch.start(), watching);  // a second start reports nothing new
    EXPECT_EQ(static_cast<std::size_t>(attached.count()), watching ? present : 0u);
    watch.stop();
    watch.stop();
}

}  // namespace
