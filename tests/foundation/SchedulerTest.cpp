#include "foundation/Observe.h"
#include "ProbeValue.h"
#include "foundation/SpringAnimator.h"
#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <limits>

#include <vector>

TEST(VirtualScheduler, RunsTasksAtTheirMomentInOrder)
{
    VirtualScheduler scheduler;
    const double start = scheduler.now();
    std::vector<std::pair<int, double>> ran;
    auto record = [&](int id) { return [&, id] { ran.emplace_back(id, scheduler.now() - start); }; };

    TaskHandle late = scheduler.after(2, record(2));
    TaskHandle early = scheduler.after(1, record(1));
    TaskHandle sameMoment = scheduler.after(1, record(3));
    scheduler.later(record(0));

    scheduler.advance(0.5);
    ASSERT_EQ(ran.size(), 1u);
    scheduler.advance(5);
    EXPECT_EQ(ran, (std::vector<std::pair<int, double>>{{0, 0}, {1, 1}, {3, 1}, {2, 2}}));
    EXPECT_FALSE(late.isActive());
    EXPECT_EQ(scheduler.now() - start, 5.5);
}

TEST(VirtualScheduler, ReplacedOrDroppedTasksNeverRun)
{
    VirtualScheduler scheduler;
    int first = 0, second = 0, dropped = 0;
    TaskHandle slot = scheduler.after(1, [&] { ++first; });
    slot = scheduler.after(1, [&] { ++second; });  // cancel before replace
    {
        TaskHandle gone = scheduler.after(0.5, [&] { ++dropped; });
    }
    scheduler.advance(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(VirtualScheduler, RepeatingTimerFiresOncePerInterval)
{
    VirtualScheduler scheduler;
    int ticks = 0;
    TaskHandle timer = scheduler.every(1, [&] { ++ticks; });
    scheduler.advance(0.999);
    EXPECT_EQ(ticks, 0);
    for (int i = 0; i < 15; ++i) scheduler.advance(1);
    EXPECT_EQ(ticks, 15);
    scheduler.advance(60);
    EXPECT_EQ(ticks, 75);
    timer.cancel();
    scheduler.advance(10);
    EXPECT_EQ(ticks, 75);
}

TEST(VirtualScheduler, TaskMayReplaceItself)
{
    VirtualScheduler scheduler;
    int runs = 0;
    TaskHandle slot;
    std::function<void()> rearm = [&] {
        ++runs;
        if (runs < 3) slot = scheduler.after(1, rearm);
    };
    slot = scheduler.after(1, rearm);
    scheduler.advance(10);
    EXPECT_EQ(runs, 3);
}

TEST(RealScheduler, FiresOnTheEventLoopAndCancels)
{
    RealScheduler scheduler;
    int fired = 0, cancelled = 0, later = 0;
    TaskHandle keep = scheduler.after(0.01, [&] { ++fired; });
    TaskHandle drop = scheduler.after(0.01, [&] { ++cancelled; });
    drop.cancel();
    scheduler.later([&] { ++later; });
    EXPECT_EQ(later, 0) << "later never runs inside the current turn";

    QElapsedTimer waited;
    waited.start();
    while (fired == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(keep.isActive());
}

// Delays straight from the settings file may be anything: none of them reaches the timer's int
// of milliseconds as a number it cannot hold.
TEST(RealScheduler, DelaysOutOfAllProportionStayInTheTimersReach)
{
    RealScheduler scheduler;
    const double nan = std::nan("");
    int soon = 0, huge = 0, ticks = 0;
    std::vector<TaskHandle> atOnce;
    for (double delay : {-5.0, nan, -std::numeric_limits<double>::infinity(), 0.0}) {
        atOnce.push_back(scheduler.after(delay, [&] { ++soon; }));
    }
    std::vector<TaskHandle> never;
    for (double delay : {1e308, std::numeric_limits<double>::infinity(), 2147483.648, 1e10}) {
        never.push_back(scheduler.after(delay, [&] { ++huge; }));
        never.push_back(scheduler.every(delay, [&] { ++huge; }));
    }
    TaskHandle spinning = scheduler.every(nan, [&] { ++ticks; });
    TaskHandle backwards = scheduler.every(-5, [&] { ++ticks; });

    QElapsedTimer waited;
    waited.start();
    while ((soon < 4 || ticks < 6) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(soon, 4) << "a delay of no length runs on the next turn";
    EXPECT_GE(ticks, 6) << "an interval of no length still repeats";
    for (const TaskHandle& task : atOnce) EXPECT_FALSE(task.isActive());
    EXPECT_TRUE(spinning.isActive());

    const int ticksSoFar = ticks;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Two timers of a millisecond tick some 200 times in 100 ms; ones of no interval would spin thousands.
    EXPECT_LT(ticks - ticksSoFar, 1000) << "a repeating timer of no interval does not spin the event loop";
    EXPECT_EQ(huge, 0);
    for (const TaskHandle& task : never) EXPECT_TRUE(task.isActive());
}

TEST(Observe, DeliversAsEachChoiceSays)
{
    struct Row {
        const char* name;
        Delivery delivery;
        std::vector<int> afterSubscribe;  // what has arrived once pending work ran
        std::vector<int> afterChanges;    // after publishing 1, 1, 2
        bool arrivesInsideTheChange;
    };
    const Row rows[] = {
        {"changes now", Delivery::changesNow(), {}, {2}, true},
        {"changes later", Delivery::changesLater(), {}, {2}, false},
        {"current and changes later", Delivery::currentAndChangesLater(), {1}, {1, 2}, false},
        {"every value now", Delivery::everyValueNow(), {1}, {1, 1, 1, 2}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VirtualScheduler scheduler;
        ProbeValue source;
        source.setValue(1);
        QObject context;
        std::vector<int> seen;
        observe(
            &source, &ProbeValue::valueChanged, [&] { return source.value(); }, &context, scheduler, row.delivery,
            [&](int v) { seen.push_back(v); });
        scheduler.runPending();
        EXPECT_EQ(seen, row.afterSubscribe);

        source.setValue(1);
        source.setValue(1);
        source.setValue(2);
        EXPECT_EQ(seen.size() > row.afterSubscribe.size(), row.arrivesInsideTheChange);
        scheduler.runPending();
        EXPECT_EQ(seen, row.afterChanges);
    }
}

TEST(Observe, DropsRepeatsOfTheMappedValueAndStopsWithItsContext)
{
    VirtualScheduler scheduler;
    ProbeValue source;
    auto context = std::make_unique<QObject>();
    std::vector<bool> seen;
    observe(
        &source, &ProbeValue::valueChanged, [&] { return source.value() > 10; }, context.get(), scheduler,
        Delivery::changesLater(), [&](bool big) { seen.push_back(big); });
    source.setValue(5);
    source.setValue(20);
    source.setValue(30);
    scheduler.runPending();
    EXPECT_EQ(seen, std::vector<bool>{true});

    source.setValue(1);
    context.reset();  // a later reaction whose owner went does not run
    scheduler.runPending();
    source.setValue(50);
    scheduler.runPending();
    EXPECT_EQ(seen, std::vector<bool>{true});
}

TEST(SpringAnimator, SettlesOnItsTarget)
{
    for (double damping : {0.6, 0.825, 1.0}) {
        SpringAnimator spring(0);
        spring.animateTo(100, Spring{0.4, damping});
        double peak = 0;
        for (int frame = 0; frame < 600 && spring.isMoving(); ++frame) {
            spring.step(1.0 / 120);
            peak = std::max(peak, spring.value());
        }
        EXPECT_FALSE(spring.isMoving()) << damping;
        EXPECT_EQ(spring.value(), 100) << damping;
        EXPECT_EQ(peak > 100.001, damping < 1) << "only an underdamped spring overshoots, damping " << damping;
    }
}

TEST(SpringAnimator, ZeroResponseJumpsAndRetargetKeepsVelocity)
{
    SpringAnimator jump(3);
    jump.animateTo(7, Spring{0, 1});
    EXPECT_EQ(jump.value(), 7);
    EXPECT_FALSE(jump.isMoving());

    SpringAnimator spring(0);
    spring.animateTo(100, Spring{0.5, 1});
    spring.step(0.05);
    const double velocity = spring.velocity();
    ASSERT_GT(velocity, 0);
    spring.animateTo(-100, Spring{0.5, 1});
    EXPECT_EQ(spring.velocity(), velocity);
    EXPECT_EQ(Spring({0.4, 0.8}).scaled(2).response, 0.8);
}

// A stiff spring used to blow up between frames; a slow one must still come to rest.
TEST(SpringAnimator, AnyResponseStaysFiniteAndComesToRest)
{
    for (double response : {1e-9, 1e-4, 0.015 * 0.62, 0.015 * 0.84, 0.1 * 0.62, 0.4, 4 * 1.02}) {
        for (double damping : {0.7, 0.86, 1.0}) {
            SCOPED_TRACE(testing::Message() << "response " << response << ", damping " << damping);
            SpringAnimator spring(0);
            spring.animateTo(300, Spring{response, damping});
            int frame = 0;
            for (; frame < 60 * 60 && spring.isMoving(); ++frame) {
                spring.step(1.0 / 60);
                ASSERT_TRUE(std::isfinite(spring.value()) && std::isfinite(spring.velocity())) << "frame " << frame;
            }
            EXPECT_FALSE(spring.isMoving());
            EXPECT_EQ(spring.value(), 300);
            EXPECT_LE(frame, 60 * (6 * response + 1)) << "settles within a few responses";
        }
    }
    // A frame that comes very late (a stalled event loop) lands; one of no length changes nothing.
    SpringAnimator late(0);
    late.animateTo(10, Spring{0.4, 0.7});
    late.step(std::nan(""));
    late.step(-1);
    EXPECT_EQ(late.value(), 0);
    late.step(1e12);
    EXPECT_FALSE(late.isMoving());
    EXPECT_EQ(late.value(), 10);
}

TEST(SpringAnimator, NonFiniteValuesLandOnTheTarget)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");

    // A state that overflows on the way, or that was never finite, jumps to the target.
    SpringAnimator overflow(std::numeric_limits<double>::max());
    overflow.animateTo(0, Spring{0.01, 0.8});
    overflow.step(1.0 / 60);
    EXPECT_FALSE(overflow.isMoving());
    EXPECT_EQ(overflow.value(), 0);
    EXPECT_EQ(overflow.velocity(), 0);

    SpringAnimator lost(nan);
    lost.animateTo(5, Spring{0.4, 1});
    lost.step(1.0 / 60);
    EXPECT_EQ(lost.value(), 5);

    // A spring whose response is not a number or endless jumps rather than never moving.
    for (double response : {nan, inf}) {
        SpringAnimator spring(0);
        spring.animateTo(7, Spring{response, 0.8});
        EXPECT_EQ(spring.value(), 7) << response;
        EXPECT_FALSE(spring.isMoving()) << response;
    }

    // A target that is not finite is no place to go: the current motion goes on.
    SpringAnimator moving(0);
    moving.animateTo(10, Spring{0.4, 1});
    for (double target : {nan, inf, -inf}) {
        moving.animateTo(target, Spring{0.4, 1});
        moving.jumpTo(target);
    }
    EXPECT_EQ(moving.target(), 10);
    EXPECT_TRUE(moving.isMoving());
}

TEST(Springs, StretchWithTheAnimationSpeedAndKeepTheirCharacter)
{
    struct Named {
        const char* name;
        Spring (*at)(double speed);
        bool overshoots;
    };
    const Named springs[] = {
        {"settle", Springs::settle, true},
        {"grow", Springs::grow, true},
        {"shrink", Springs::shrink, false},
        {"tray", Springs::tray, true},
    };
    for (const Named& named : springs) {
        EXPECT_DOUBLE_EQ(named.at(0.8).response, 2 * named.at(0.4).response) << named.name;
        EXPECT_EQ(named.at(0.8).dampingFraction, named.at(0.4).dampingFraction) << named.name;
        EXPECT_EQ(named.at(0).response, 0) << named.name << ": no animation speed, no animation";

        // From 1 down to 0 in frames: only a spring below critical damping passes its target.
        SpringAnimator value(1);
        value.animateTo(0, named.at(0.4));
        double lowest = 1;
        for (int frame = 0; frame < 240 && value.isMoving(); ++frame) {
            value.step(1.0 / 60);
            lowest = std::min(lowest, value.value());
        }
        EXPECT_FALSE(value.isMoving()) << named.name << " comes to rest within four seconds";
        EXPECT_EQ(lowest < -1e-3, named.overshoots) << named.name;
    }
}
