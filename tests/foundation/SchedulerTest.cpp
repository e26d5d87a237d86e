#include "foundation/Observe.h"
#include "ProbeValue.h"
#include "foundation/SpringAnimator.h"
#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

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
    { TaskHandle gone = scheduler.after(0.5, [&] { ++dropped; }); }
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
        observe(&source, &ProbeValue::valueChanged, [&] { return source.value(); }, &context, scheduler, row.delivery,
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
    observe(&source, &ProbeValue::valueChanged, [&] { return source.value() > 10; }, context.get(), scheduler,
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
