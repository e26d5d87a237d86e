#include "shell/media/TimerRuler.h"

#include "foundation/Haptics.h"
#include "shell/kit/IslandTheme.h"
#include "support/RecordingHaptics.h"
#include "support/SettingsFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Action = ScrubScroll::Action;
using Pattern = HapticPerformer::Pattern;

// A ruler on a virtual clock whose haptics and settled lengths are recorded.
class TimerRulerTest : public ::testing::Test, protected SettingsFixture {
protected:
    TimerRulerTest()
    {
        Haptics::install(&settings, &haptics);
        ruler.resize(400, int(TimerRuler::preferredHeight()));
        ruler.onSettled = [this](int minutes) { settled.push_back(minutes); };
    }
    ~TimerRulerTest() override { Haptics::install(nullptr, nullptr); }

    void mouse(QEvent::Type type, double x)
    {
        const QPointF at(x, 30);
        QMouseEvent event(type, at, ruler.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&ruler, &event);
    }
    // Presses at the centre, moves through `xs` and lets go at the last.
    void drag(std::vector<double> xs)
    {
        mouse(QEvent::MouseButtonPress, 200);
        for (double x : xs) mouse(QEvent::MouseMove, x);
        mouse(QEvent::MouseButtonRelease, xs.empty() ? 200 : xs.back());
    }
    bool wheel(QPointF pixelDelta, QPoint angleDelta, Qt::ScrollPhase phase, QPointF at = {200, 30})
    {
        QWheelEvent event(at, ruler.mapToGlobal(at), pixelDelta.toPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                          phase, false);
        event.setAccepted(false);
        QApplication::sendEvent(&ruler, &event);
        return event.isAccepted();
    }

    RecordingHaptics haptics;
    TimerRuler ruler{scheduler, 1.0};
    std::vector<int> settled;
};

}  // namespace

TEST(TimerScale, DetentsFallOnWholeMinutesAndTheRangeHolds)
{
    const struct {
        double from, to;
        bool detent;
    } cases[] = {
        {25, 25.4, false},  {25.4, 25.6, true},
        {25.6, 24.6, true}, {24.5, 25.49, false},  // halves round away from zero: both are 25
        {90, 90, false},    {5, 4.6, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimerScale::crossesDetent(c.from, c.to), c.detent) << c.from << " → " << c.to;
    }
    EXPECT_EQ(TimerScale::clamped(2), 5);
    EXPECT_EQ(TimerScale::clamped(90.5), 90);
    EXPECT_EQ(TimerScale::clamped(42.3), 42.3);
}

TEST(TimerScale, MinutesSitSixPointFourPointsApartAroundTheCentre)
{
    EXPECT_DOUBLE_EQ(TimerScale::tickX(25, 25, 400), 200);
    EXPECT_DOUBLE_EQ(TimerScale::tickX(30, 25, 400), 232);
    EXPECT_DOUBLE_EQ(TimerScale::tickX(25, 25.5, 400), 196.8);
    // Dragging right lowers the length: a minute per 6.4 points.
    EXPECT_DOUBLE_EQ(TimerScale::dragged(25, 6.4), 24);
    EXPECT_DOUBLE_EQ(TimerScale::dragged(25, -64), 35);
    EXPECT_DOUBLE_EQ(TimerScale::fade(200, 400), 1);
    EXPECT_DOUBLE_EQ(TimerScale::fade(100, 400), 0.5);
    EXPECT_DOUBLE_EQ(TimerScale::fade(-20, 400), 0);
}

// How far `colour` laid at `opacity` over black stands out from the black (WCAG's ratio).
double contrastOnBlack(const QColor& colour, double opacity)
{
    const auto linear = [opacity](double channel) {
        const double c = channel * opacity;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    return (luminance + 0.05) / 0.05;
}

TEST(TimerScale, TheScaleSpansItsWidthAndEveryNumberShownReads)
{
    // The focus card's ruler and a narrower one, resting at each end and between, and moving.
    const auto labelWidth = [](int minute) { return minute < 10 ? 8.0 : 16.0; };
    for (const double width : {422.0, 300.0}) {
        for (const double value : {5.0, 25.0, 47.3, 90.0}) {
            SCOPED_TRACE(testing::Message() << value << " on " << width);
            const auto scale = TimerScale::ticks(value, width, labelWidth, TimerScale::rulerTicks);
            ASSERT_FALSE(scale.empty());
            EXPECT_LE(scale.front().x, 0);
            EXPECT_GE(scale.back().x, width);
            for (const TimerScale::Tick& tick : scale) {
                if (tick.minute < TimerScale::shortest || tick.minute > TimerScale::longest) {
                    EXPECT_DOUBLE_EQ(tick.opacity, 0.22) << tick.minute;
                    EXPECT_EQ(tick.labelOpacity, 0) << tick.minute;
                }
                if (tick.labelOpacity == 0) continue;
                EXPECT_GE(tick.labelOpacity, TimerScale::readableLabel) << tick.minute;
                EXPECT_GE(tick.x - labelWidth(tick.minute) / 2, width * 0.1) << tick.minute;
                EXPECT_LE(tick.x + labelWidth(tick.minute) / 2, width * 0.9) << tick.minute;
            }
        }
    }
    EXPECT_GE(contrastOnBlack(IslandTheme::focusTimer(), TimerScale::readableLabel), 4.5);

    // At the default 25 minutes the card shows 5 through 50; 55 would sit in the fading end.
    std::vector<int> numbers;
    for (const TimerScale::Tick& tick : TimerScale::ticks(25, 422, labelWidth, TimerScale::rulerTicks)) {
        if (tick.labelOpacity > 0) numbers.push_back(tick.minute);
    }
    EXPECT_EQ(numbers, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
}

TEST(ScrubScroll, OnlySidewaysPreciseScrollsInsideMoveAndTheirEndSettles)
{
    const QRectF area = ScrubScroll::scrubArea(QRectF(0, 0, 100, 70));
    EXPECT_TRUE(area.contains(QPointF(-5, 35)));
    EXPECT_FALSE(area.contains(QPointF(-7, 35)));
    EXPECT_TRUE(area.contains(QPointF(50, 77)));
    EXPECT_FALSE(area.contains(QPointF(50, -9)));

    const struct Step {
        const char* what;
        ScrubScroll::Event event;
        Action expected;
    } steps[] = {
        {"a stepped wheel", {{}, Qt::NoScrollPhase, true}, Action::none},
        {"mostly vertical", {{3, -5}, Qt::ScrollUpdate, true}, Action::none},
        {"too small", {{0.05, 0}, Qt::ScrollUpdate, true}, Action::none},
        {"an end with nothing under way", {{}, Qt::ScrollEnd, true}, Action::none},
        {"begin", {{}, Qt::ScrollBegin, true}, Action::none},
        {"sideways", {{-4, 1}, Qt::ScrollUpdate, true}, Action::move},
        {"gliding on", {{-2, 0}, Qt::ScrollMomentum, true}, Action::move},
        {"mostly vertical mid-scrub", {{1, 3}, Qt::ScrollUpdate, true}, Action::none},
        {"the end", {{}, Qt::ScrollEnd, true}, Action::end},
        {"a second end", {{}, Qt::ScrollEnd, true}, Action::none},
        {"sideways again", {{5, 0}, Qt::ScrollUpdate, true}, Action::move},
        {"leaving the ruler", {{5, 0}, Qt::ScrollUpdate, false}, Action::end},
        {"outside", {{5, 0}, Qt::ScrollUpdate, false}, Action::none},
    };
    ScrubScroll filter;
    for (const Step& step : steps) {
        double delta = 0;
        EXPECT_EQ(filter.handle(step.event, &delta), step.expected) << step.what;
        if (step.expected == Action::move) {
            EXPECT_EQ(delta, step.event.pixelDelta.x()) << step.what;
        }
    }
}

TEST_F(TimerRulerTest, DraggingMovesAMinutePerSixPointFourPointsAndStopsAtTheEnds)
{
    ruler.load(25);
    double x = 200;
    // The pointer moves a point at a time, as a hand does.
    const auto moveTo = [&](double target) {
        while (std::abs(target - x) > 1) {
            x += target > x ? 1 : -1;
            mouse(QEvent::MouseMove, x);
        }
        x = target;
        mouse(QEvent::MouseMove, x);
    };
    mouse(QEvent::MouseButtonPress, x);
    moveTo(200 + 6.4 * 3);
    EXPECT_NEAR(ruler.value(), 22, 1e-9);
    EXPECT_EQ(haptics.count(Pattern::levelChange), 3) << "one detent a minute: 24, 23, 22";
    moveTo(200 - 6.4 * 2.25);
    EXPECT_NEAR(ruler.value(), 27.25, 1e-9) << "the ruler follows the pointer, unrounded";
    EXPECT_EQ(haptics.count(Pattern::levelChange), 3 + 5);

    haptics.performed.clear();
    moveTo(200 + 6.4 * 40);
    EXPECT_EQ(ruler.value(), 5);
    EXPECT_EQ(haptics.count(Pattern::levelChange), 22) << "27 down to 5, and none while pinned there";
    moveTo(200 - 6.4 * 200);
    EXPECT_EQ(ruler.value(), 90);
    haptics.performed.clear();
    moveTo(200 - 6.4 * 210);
    EXPECT_TRUE(haptics.performed.empty()) << "pinned at 90";
    mouse(QEvent::MouseButtonRelease, x);
    EXPECT_EQ(settled, std::vector<int>{90});
}

TEST_F(TimerRulerTest, LettingGoSpringsOntoTheNearestMinuteOnFramesThatThenStop)
{
    ruler.load(25);
    drag({200 - 6.4 * 16.4});  // 41.4
    EXPECT_EQ(settled, std::vector<int>{41});
    EXPECT_EQ(haptics.ticks(), 1);
    EXPECT_TRUE(ruler.isSettling());
    EXPECT_NE(ruler.value(), 41);
    scheduler.advance(3);
    EXPECT_EQ(ruler.value(), 41);
    EXPECT_FALSE(ruler.isSettling());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "a ruler at rest keeps no timer";

    // A click without movement only settles: it stores the length and plays one tick.
    drag({});
    EXPECT_EQ(settled, (std::vector<int>{41, 41}));
    EXPECT_EQ(haptics.ticks(), 2);
    EXPECT_EQ(haptics.count(Pattern::levelChange), 1) << "one move, one detent";
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(TimerRulerTest, SidewaysScrollsMoveTheRulerAndTheirEndSettles)
{
    ruler.load(25);
    EXPECT_FALSE(wheel({}, {0, -120}, Qt::NoScrollPhase)) << "a stepped wheel is left to the island";
    EXPECT_FALSE(wheel({}, {120, 0}, Qt::NoScrollPhase));
    EXPECT_FALSE(wheel({2, -8}, {}, Qt::ScrollUpdate)) << "mostly vertical";
    EXPECT_FALSE(wheel({-20, 0}, {}, Qt::ScrollUpdate, {200, 90})) << "below the ruler's reach";
    EXPECT_EQ(ruler.value(), 25);

    EXPECT_TRUE(wheel({-32, 2}, {}, Qt::ScrollUpdate));
    EXPECT_NEAR(ruler.value(), 30, 1e-9);
    EXPECT_TRUE(wheel({-4, 0}, {}, Qt::ScrollUpdate, {403, 30})) << "just beside the ruler";
    EXPECT_TRUE(settled.empty());
    EXPECT_TRUE(wheel({}, {}, Qt::ScrollEnd));
    EXPECT_EQ(settled, std::vector<int>{31});
    scheduler.advance(3);
    EXPECT_EQ(ruler.value(), 31);
}
