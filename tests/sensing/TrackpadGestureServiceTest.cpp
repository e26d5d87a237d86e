#include "foundation/VirtualScheduler.h"
#include "platform/TouchpadGestures.h"
#include "platform/fakes/FakeTouchpadGestures.h"
#include "sensing/TrackpadGestureService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TouchpadFrame fingers(int count, float y, float vy = 0)
{
    TouchpadFrame frame;
    for (int i = 0; i < count; ++i) frame.push_back({i, y, vy});
    return frame;
}

class TrackpadGestureServiceTest : public ::testing::Test {
protected:
    TrackpadGestureServiceTest()
    {
        QObject::connect(&service, &TrackpadGestureService::swipedDown, [this] { ++swipes; });
        service.isEligible = [this] {
            ++eligibilityAsked;
            return eligible;
        };
    }

    // Three fingers touch and swipe down.
    void swipe()
    {
        touchpad.play(fingers(3, 0.5f));
        touchpad.play(fingers(3, 0.45f, -0.5f));
    }
    void lift() { touchpad.play({}); }

    VirtualScheduler scheduler;
    FakeTouchpadGestures touchpad;
    TrackpadGestureService service{scheduler, &touchpad};
    bool eligible = true;
    int swipes = 0;
    int eligibilityAsked = 0;
};

TEST_F(TrackpadGestureServiceTest, ASwipeFiresOnALaterTurnOnce)
{
    service.start();
    ASSERT_TRUE(touchpad.watching);
    swipe();
    EXPECT_EQ(swipes, 0) << "not within the frame";
    scheduler.runPending();
    EXPECT_EQ(swipes, 1);

    touchpad.play(fingers(3, 0.3f, -0.5f));  // still down: latched
    scheduler.runPending();
    EXPECT_EQ(swipes, 1);
    lift();
    swipe();
    scheduler.runPending();
    EXPECT_EQ(swipes, 2);
}

TEST_F(TrackpadGestureServiceTest, ASwipeAwayFromTheNotchLatchesAndCallsNothing)
{
    service.start();
    eligible = false;
    swipe();
    scheduler.runPending();
    EXPECT_EQ(eligibilityAsked, 1);
    EXPECT_EQ(swipes, 0);

    eligible = true;
    touchpad.play(fingers(3, 0.3f, -0.5f));  // the same fingers, now over the notch
    scheduler.runPending();
    EXPECT_EQ(eligibilityAsked, 1) << "no second detection until the fingers lift";
    lift();
    swipe();
    scheduler.runPending();
    EXPECT_EQ(swipes, 1);
}

TEST_F(TrackpadGestureServiceTest, StoppingDropsTheSwipeUnderWayAndRestartingReArms)
{
    service.start();
    swipe();
    service.stop();
    EXPECT_FALSE(touchpad.watching);
    scheduler.runPending();
    EXPECT_EQ(swipes, 0) << "detected before the stop, due after it";

    // The fingers never lifted, yet a new start forgets the latch.
    service.start();
    swipe();
    scheduler.runPending();
    EXPECT_EQ(swipes, 1);
}

TEST_F(TrackpadGestureServiceTest, WithoutATouchpadLayerItStaysStopped)
{
    TrackpadGestureService absent(scheduler);
    absent.start();
    EXPECT_FALSE(absent.isRunning());
    UnavailableTouchpadGestures unavailable;
    TrackpadGestureService refused(scheduler, &unavailable);
    refused.start();
    EXPECT_FALSE(refused.isRunning());
}

// The X server's swipe reports, made into frames, against the detector's thresholds: the travel
// constant makes a deliberate swipe fire and a slow or two-finger one not.
TEST_F(TrackpadGestureServiceTest, SwipeReportsFireAsADeliberateSwipeShould)
{
    struct Case {
        const char* name;
        std::uint32_t fingers;
        double dyPer10ms;  // unaccelerated
        bool fires;
    };
    const Case cases[] = {
        {"three fingers down briskly", 3, 10, true}, {"four fingers down briskly", 4, 10, true},
        {"two fingers down briskly", 2, 10, false},  {"three fingers down slowly", 3, 5, false},
        {"three fingers up briskly", 3, -10, false},
    };
    service.start();
    for (const Case& c : cases) {
        GestureSwipeContacts contacts;
        const int before = swipes;
        std::uint32_t time = 1000;
        touchpad.play(contacts.begin(c.fingers, time));
        for (int i = 0; i < 20; ++i) touchpad.play(contacts.update(c.fingers, c.dyPer10ms, time += 10));
        touchpad.play(contacts.end());
        scheduler.runPending();
        EXPECT_EQ(swipes - before, c.fires ? 1 : 0) << c.name;
    }
}

TEST(SystemOwnsVerticalSwipeTest, GnomeShellDesktopsOnly)
{
    struct Case {
        const char* desktop;
        bool owns;
    };
    const Case cases[] = {
        {"GNOME", true},
        {"ubuntu:GNOME", true},
        {"GNOME-Classic:GNOME", true},
        {"gnome", true},
        {"GNOME-Flashback:GNOME", false},
        {"KDE", false},
        {"XFCE", false},
        {"GNOMEish", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrackpadGestureService::desktopOwnsVerticalSwipe(c.desktop), c.owns) << c.desktop;
    }
}

}  // namespace
