#include "shell/island/IslandMotion.h"

#include "shell/kit/FrameTicker.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using island::IslandActivity;

namespace {

bool isFinite(const IslandMotion::Geometry& geometry)
{
    return std::isfinite(geometry.size.width()) && std::isfinite(geometry.size.height()) &&
           std::isfinite(geometry.shift) && std::isfinite(geometry.topShoulder) && std::isfinite(geometry.bottomRadius);
}

}  // namespace

// Whatever speed the springs are stretched by, the island stays drawable on every frame and
// comes to rest on the model's island, and then its frame timer stops.
TEST(IslandMotion, ComesToRestAtEveryAnimationSpeed)
{
    const struct {
        const char* name;
        double speed;
    } speeds[] = {
        {"far below what the store reads", 0.001},
        {"small enough to have broken the springs", 0.015},
        {"the smallest the store reads", AppSettings::animationSpeedRange.min},
        {"the default", 0.4},
        {"the largest the store reads", AppSettings::animationSpeedRange.max},
    };
    for (const auto& row : speeds) {
        SCOPED_TRACE(row.name);
        AppModelHarness h;
        h.settings.setAnimationSpeed(row.speed);
        IslandMotion motion(h.model, h.scheduler);
        const IslandMotion::Geometry resting = motion.current();

        // Open (a growing spring), then close again (a shrinking one).
        for (const auto& change : {std::function<void()>([&] { h.model.select(IslandActivity::home); }),
                                   std::function<void()>([&] { h.model.closeExpanded(); })}) {
            change();
            ASSERT_TRUE(motion.isMoving());
            // The slowest spring settles well within a few times its response.
            const double limit = 6 * row.speed + 1;
            double moved = 0;
            for (; motion.isMoving() && moved < limit; moved += FrameTicker::frameInterval) {
                h.advance(FrameTicker::frameInterval);
                ASSERT_TRUE(isFinite(motion.current())) << "after " << moved << " s";
            }
            EXPECT_FALSE(motion.isMoving()) << "still moving after " << moved << " s";
            EXPECT_EQ(motion.current(), motion.target());
            EXPECT_EQ(h.scheduler.pendingCount(), 0u) << "no frame timer left behind";
        }
        EXPECT_EQ(motion.current(), resting);
    }
}
