#include "shell/island/CompactIslandViews.h"

#include "sensing/SystemTelemetryService.h"
#include "shell/IslandPixels.h"
#include "shell/KitRendering.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

namespace {

const QColor kChargingGreen = QColor::fromRgbF(0.24f, 0.78f, 0.42f);

}  // namespace

TEST(RestingRules, TheLeftPrefersMusicAndTheRightPrefersTheTimer)
{
    using L = RestingLeading;
    using T = RestingTrailing;
    struct Case {
        RestingState state;
        L leading;
        T trailing;
    };
    const Case cases[] = {
        {{false, false, false}, L::batteryDot, T::chargeSymbol}, {{false, false, true}, L::batteryDot, T::chargeSymbol},
        {{true, false, false}, L::artwork, T::waveform},         {{false, true, false}, L::timerSymbol, T::countdown},
        {{true, true, false}, L::artwork, T::countdown},         {{true, true, true}, L::artwork, T::countdown},
        {{false, true, true}, L::timerSymbol, T::countdown},     {{true, false, true}, L::artwork, T::waveform},
    };
    for (const Case& c : cases) {
        const auto& s = c.state;
        const std::string name =
            std::to_string(s.mediaPlaying) + std::to_string(s.timerRunning) + std::to_string(s.charging);
        EXPECT_EQ(restingLeading(s), c.leading) << name;
        EXPECT_EQ(restingTrailing(s), c.trailing) << name;
    }
}

TEST(CompactIslandView, ChargingShowsAGreenDotAtTheLeftEdgeAndABoltAtTheRight)
{
    AppModelHarness h;
    BatterySnapshot battery;
    battery.isCharging = true;
    h.model.services().systemTelemetry().setBattery(battery);
    CompactIslandView view(h.model);
    view.resize(194, 28);
    const QImage image = rendered(view);

    const QRect painted = paintedBox(image);
    EXPECT_EQ(painted.left(), 0);          // the row starts at the edge: the island's padding is its only margin
    EXPECT_GT(painted.right(), 194 - 12);  // and ends in the last 12 points
    EXPECT_TRUE(near(colourAt(image, 3, 14), kChargingGreen)) << colourAt(image, 3, 14);

    const QRect bolt = paintedBox(image, QRect(100, 0, 94, 28));
    ASSERT_FALSE(bolt.isEmpty());
    QColor brightest = Qt::transparent;
    for (int x = bolt.left(); x <= bolt.right(); ++x) {
        for (int y = bolt.top(); y <= bolt.bottom(); ++y) {
            const QColor c = colourAt(image, x, y);
            if (c.alpha() > brightest.alpha()) brightest = c;
        }
    }
    EXPECT_TRUE(near(brightest, kChargingGreen, 20)) << brightest;
}

TEST(CompactIslandView, TheHoverViewHangsItsHandleAtTheBottomCentre)
{
    AppModelHarness h;
    HoverIslandView view(h.model);
    view.resize(200, 32);
    view.show();
    const auto* handle = view.findChild<PullHandle*>();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->geometry(), QRect(91, 29, 17, 3));
}
