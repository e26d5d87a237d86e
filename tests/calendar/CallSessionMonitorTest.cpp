#include "calendar/CallSessionMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/WindowList.h"

#include <gtest/gtest.h>

using Provider = CallSessionMonitor::Provider;

TEST(CallSessionProvider, ZoomIsOneProviderAndMeetDiffersByBrowser)
{
    EXPECT_EQ(Provider::zoom(), (Provider{Provider::Kind::zoom, QStringLiteral("ignored")}));
    EXPECT_EQ(Provider::googleMeet("com.google.Chrome"), Provider::googleMeet("com.google.Chrome"));
    EXPECT_NE(Provider::googleMeet("com.google.Chrome"), Provider::googleMeet("com.brave.Browser"));
    EXPECT_NE(Provider::googleMeet(""), Provider::zoom());
}

TEST(CallSessionMonitor, StopClearsTheSessionAndReportsOnlyWhenThereWasOne)
{
    VirtualScheduler scheduler;
    CallSessionMonitor monitor(scheduler);
    int changes = 0;
    monitor.onChange = [&] {
        EXPECT_FALSE(monitor.active().has_value());
        ++changes;
    };

    monitor.start();
    monitor.stop();
    EXPECT_EQ(changes, 0);

    monitor.start();
    CallSessionMonitor::Session session;
    session.title = QStringLiteral("Weekly sync");
    session.startedAt = scheduler.clock().wallNow();
    monitor.setActive(session);
    monitor.stop();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(monitor.isRunning());
}

namespace {

// A running monitor over a fake desktop's windows and microphone.
class CallSessionMonitorWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        monitor.setWindowList(&windows);
        monitor.micHot = [this] { return micInUse; };
        monitor.onChange = [this] { ++changes; };
        monitor.start();
    }

    void setMic(bool inUse)
    {
        micInUse = inUse;
        monitor.microphoneUseChanged();
    }

    std::optional<Provider> provider() const
    {
        return monitor.active() ? std::optional(monitor.active()->provider) : std::nullopt;
    }

    VirtualScheduler scheduler;
    FakeWindowList windows;
    CallSessionMonitor monitor{scheduler};
    bool micInUse = false;
    int changes = 0;
};

TEST_F(CallSessionMonitorWindowsTest, ZoomMeetingWindowMakesASessionWithUnknownStatesAndPollsOnlyDuringIt)
{
    monitor.calendarTitle = [] { return std::optional<QString>(u"Design review"_qs); };
    const std::uint32_t home = windows.open("zoom", "Zoom Workplace", 300);
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no timer runs without a call";

    const std::uint32_t meeting = windows.open("zoom", "Zoom Meeting", 300);
    ASSERT_EQ(provider(), Provider::zoom());
    EXPECT_EQ(monitor.active()->title, u"Design review"_qs);
    EXPECT_EQ(monitor.active()->startedAt, scheduler.clock().wallNow());
    EXPECT_FALSE(monitor.active()->micMuted || monitor.active()->cameraOn || monitor.active()->sharing);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    // Later looks that find the same meeting publish nothing.
    scheduler.advance(10);
    EXPECT_EQ(changes, 1);

    // The meeting window closes while Zoom runs: the first look and the next poll are misses,
    // the third ends the session, and the timer stops with it.
    windows.close(meeting);
    scheduler.advance(2);
    EXPECT_TRUE(monitor.active());
    scheduler.advance(2);
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Misses are forgotten when the meeting shows again.
    windows.retitle(home, "Zoom Meeting");
    windows.retitle(home, "Zoom Workplace");
    scheduler.advance(2);
    windows.retitle(home, "Zoom Meeting");
    windows.retitle(home, "Zoom Workplace");
    scheduler.advance(2);
    EXPECT_TRUE(monitor.active());

    // Zoom quitting ends its session at once.
    windows.close(home);
    EXPECT_FALSE(monitor.active());
}

TEST_F(CallSessionMonitorWindowsTest, MeetCallNeedsABrowsersMeetWindowAndAMicrophoneInUse)
{
    const struct {
        QString title;
        std::optional<QString> calendarTitle;
        std::optional<QString> sessionTitle;
    } cases[] = {
        {"Meet - abc-defg-hij - Google Chrome", std::nullopt, std::nullopt},  // a bare code is no title
        {"Meet \u2013 Weekly sync - Google Chrome", std::nullopt, "Weekly sync"},
        {"Meet \u2013 Weekly sync - Google Chrome", "Team weekly", "Team weekly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        monitor.calendarTitle = [&] { return c.calendarTitle; };
        windows.open("firefox", "Meet - abc-defg-hij \u2014 Mozilla Firefox");
        const std::uint32_t tab = windows.open("Google-chrome", c.title);
        EXPECT_FALSE(monitor.active()) << "the microphone is idle";
        setMic(true);
        ASSERT_EQ(provider(), Provider::googleMeet("com.google.Chrome"));
        EXPECT_EQ(monitor.active()->title, c.sessionTitle);
        EXPECT_FALSE(monitor.active()->micMuted || monitor.active()->cameraOn || monitor.active()->participants);
        monitor.stop();
        setMic(false);
        windows.close(tab);
        monitor.start();
    }
}

TEST_F(CallSessionMonitorWindowsTest, MeetCallEndsWhenItsWindowGoesOrStaysRetitledWithoutTheMicrophone)
{
    const QString callTitle = u"Meet - abc-defg-hij - Google Chrome"_qs;
    micInUse = true;
    const std::uint32_t other = windows.open("Google-chrome", "Inbox - Google Chrome");
    std::uint32_t tab = windows.open("Google-chrome", callTitle);
    ASSERT_TRUE(monitor.active());

    // The window closed: the second look without it ends the call.
    windows.close(tab);
    EXPECT_TRUE(monitor.active());
    scheduler.advance(2);
    EXPECT_FALSE(monitor.active());

    // Retitled to another tab: the call may still run while the microphone is in use, up to
    // fifteen looks; an answer in between resets the count.
    tab = windows.open("Google-chrome", callTitle);
    ASSERT_TRUE(monitor.active());
    windows.retitle(tab, "Docs - Google Chrome");
    scheduler.advance(2 * 10);
    windows.retitle(tab, callTitle);
    windows.retitle(tab, "Docs - Google Chrome");
    scheduler.advance(2 * 13);
    EXPECT_TRUE(monitor.active());
    scheduler.advance(2);
    EXPECT_FALSE(monitor.active());

    // With the microphone idle the second unreadable look ends it.
    windows.retitle(tab, callTitle);
    ASSERT_TRUE(monitor.active());
    micInUse = false;
    windows.retitle(tab, "Docs - Google Chrome");
    EXPECT_TRUE(monitor.active());
    scheduler.advance(2);
    EXPECT_FALSE(monitor.active());

    // The browser quitting ends the call at the next look.
    micInUse = true;
    windows.retitle(tab, callTitle);
    ASSERT_TRUE(monitor.active());
    windows.close(other);
    windows.close(tab);
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(CallSessionMonitorWindowsTest, ZoomQuittingDuringAMeetCallLeavesItAlone)
{
    const std::uint32_t zoom = windows.open("zoom", "Zoom Workplace");
    micInUse = true;
    windows.open("Brave-browser", "Meet - abc-defg-hij - Brave");
    ASSERT_EQ(provider(), Provider::googleMeet("com.brave.Browser"));
    windows.close(zoom);
    scheduler.advance(4);
    EXPECT_EQ(provider(), Provider::googleMeet("com.brave.Browser"));
}

TEST_F(CallSessionMonitorWindowsTest, StoppedOrFrozenMonitorLooksAtNothing)
{
    monitor.stop();
    windows.open("zoom", "Zoom Meeting");
    EXPECT_FALSE(monitor.active());
    monitor.setDemoFrozen(true);
    monitor.start();
    EXPECT_FALSE(monitor.active());
    monitor.setDemoFrozen(false);
    windows.open("zoom", "Zoom Meeting");
    EXPECT_TRUE(monitor.active());
    monitor.stop();
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
