#include "sensing/BluetoothBatteryReader.h"
#include "sensing/DeviceBatteryDetails.h"
#include "sensing/SystemTelemetryEvent.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct StatusCase {
    double level;
    bool charging;
    bool pluggedIn;
    std::optional<double> timeRemaining;
    const char* expected;
};

}  // namespace

TEST(BatterySnapshot, StatusTextReadsChargeAndTimeLeft)
{
    const StatusCase cases[] = {
        {0.874, true, true, std::nullopt, "87% · charging"},
        {0.874, true, false, 4500, "87% · charging"},  // charging wins over an estimate
        {0.5, false, false, 4500, "50% · 1h 15m remaining"},
        {0.2, false, false, 1500, "20% · 25m remaining"},
        {0.42, false, false, std::nullopt, "42% remaining"},
        {0.42, false, true, 0, "42% remaining"},  // still estimating
        {0.42, false, false, -5, "42% remaining"},
        {0.3, false, false, 3600, "30% · 1h 0m remaining"},
        {0.3, false, false, 59, "30% · 0m remaining"},
        {0.3, false, false, 3659.9, "30% · 1h 0m remaining"},  // truncated, not rounded
        {0.3, false, true, 600, "30% · 10m remaining"},        // plugged in but not charging
        {0.125, false, false, std::nullopt, "13% remaining"},  // halves away from zero
        {1.0, false, false, std::numeric_limits<double>::infinity(), "100% remaining"},
        {0.0, false, false, std::numeric_limits<double>::quiet_NaN(), "0% remaining"},
    };
    for (const StatusCase& c : cases) {
        const BatterySnapshot battery{c.level, c.charging, c.pluggedIn, c.timeRemaining};
        EXPECT_EQ(battery.statusText(), QString::fromUtf8(c.expected))
            << c.level << " " << c.timeRemaining.value_or(-1);
    }
}

TEST(BatterySnapshot, AbsentEstimatesCompareEqual)
{
    EXPECT_EQ((BatterySnapshot{0.5, false, false, std::nullopt}), (BatterySnapshot{0.5, false, false, std::nullopt}));
    EXPECT_NE((BatterySnapshot{0.5, false, false, std::nullopt}), (BatterySnapshot{0.5, false, false, 0.0}));
}

TEST(DeviceBatteryDetails, RingFractionPrefersTheLowerEarbudThenSingleThenCase)
{
    struct Case {
        DeviceBatteryDetails details;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {{100, 45, 90, std::nullopt, std::nullopt}, 0.9},
        {{std::nullopt, 20, 80, std::nullopt, std::nullopt}, 0.8},  // one earbud beats a lower case
        {{60, std::nullopt, std::nullopt, 10, std::nullopt}, 0.6},  // an earbud beats a lower single
        {{std::nullopt, std::nullopt, std::nullopt, 70, std::nullopt}, 0.7},
        {{std::nullopt, 30, std::nullopt, 70, std::nullopt}, 0.7},
        {{std::nullopt, 30, std::nullopt, std::nullopt, std::nullopt}, 0.3},
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0x200e}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto fraction = c.details.ringFraction();
        ASSERT_EQ(fraction.has_value(), c.expected.has_value());
        if (fraction) {
            EXPECT_DOUBLE_EQ(*fraction, *c.expected);
        }
    }
}

TEST(UnavailableBluetoothBatteryReader, AnswersNoneOnALaterTurn)
{
    VirtualScheduler scheduler;
    UnavailableBluetoothBatteryReader reader(scheduler);
    int answers = 0;
    std::optional<DeviceBatteryDetails> answer = DeviceBatteryDetails{};
    reader.fetch(QStringLiteral("Studio Buds"), [&](std::optional<DeviceBatteryDetails> details) {
        ++answers;
        answer = details;
    });
    EXPECT_EQ(answers, 0);
    scheduler.runPending();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer.has_value());
}
