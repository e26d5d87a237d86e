#include "calendar/CallSessionMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/x11/X11WindowKeystrokes.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/x11/X11WindowList.h"
#include "support/BrowserWindowTrees.h"
#include "support/ManagedDesktopTest.h"

#include <gtest/gtest.h>

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

using Press = KeyPressRecorder::Press;
using ControlKind = CallSessionMonitor::ControlKind;

// The monitor over a private desktop under a real window manager: calls come from the windows the
// test opens, and its controls' keys reach them as a program's windows receive keys.
class CallControlsOnX11Test : public ManagedDesktopTest {
protected:
    void SetUp() override
    {
        ManagedDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        windows.emplace(server.displayName());
        keystrokes.emplace(server.displayName());
        ASSERT_TRUE(windows->isAvailable() && keystrokes->isAvailable());
        monitor.setWindowList(&*windows);
        monitor.setKeystrokes(&*keystrokes);
        monitor.micHot = [] { return true; };
        // The browser's tab in front is at a call's address; its page shows no buttons to press.
        apps.reads[4242] = {AccessibleRead::Outcome::read,
                            browserWindowTree({{"Meet", "t|/call"}}, 0, "https://meet.google.com/abc-defg-hij")};
        monitor.setAccessibleApps(&apps);
        monitor.start();
        other = open("XTerm", u"Terminal"_qs);
    }

    // A window the window manager maps; the front is then given to the terminal again.
    xcb_window_t open(const QByteArray& wmClass, const QString& title)
    {
        const xcb_window_t window = openManaged(wmClass, 4242, title);
        if (other != XCB_WINDOW_NONE) bringToFront(other);
        return window;
    }

    // Acts and waits until a key arrived or the monitor published a failure.
    void act(ControlKind kind)
    {
        const qsizetype pressed = recorder->presses.size();
        const auto failed = [&] { return monitor.active() ? monitor.active()->failure : std::nullopt; };
        const auto failedBefore = failed();
        kind == ControlKind::mic ? monitor.toggleMute() : monitor.toggleCamera();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !monitor.controlInFlight() && (recorder->presses.size() > pressed || failed() != failedBefore);
            },
            5000));
    }

    std::optional<X11WindowList> windows;
    std::optional<X11WindowKeystrokes> keystrokes;
    VirtualScheduler scheduler;
    FakeAccessibleApps apps;
    CallSessionMonitor monitor{scheduler};
    xcb_window_t other = XCB_WINDOW_NONE;
};

TEST_F(CallControlsOnX11Test, ZoomsMeetingWindowGetsAltAWhenItComesToTheFront)
{
    const xcb_window_t meeting = open("zoom", u"Zoom Meeting"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.active().has_value(); }, 5000));
    ASSERT_EQ(monitor.active()->provider, CallSessionMonitor::Provider::zoom());

    act(ControlKind::mic);
    EXPECT_EQ(recorder->presses, (QList<Press>{{meeting, XKB_KEY_a, XCB_MOD_MASK_1}}));
    EXPECT_EQ(monitor.active()->failure, std::nullopt);
    // The terminal the user was in gets the front back.
    EXPECT_TRUE(frontBecomes(other));
}

TEST_F(CallControlsOnX11Test, MeetWindowGetsControlDOnlyWhileTitledAsTheCall)
{
    const QString callTitle = u"Meet - abc-defg-hij - Google Chrome"_qs;
    const xcb_window_t tab = open("Google-chrome", callTitle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.active().has_value(); }, 5000));
    ASSERT_EQ(monitor.active()->provider, CallSessionMonitor::Provider::googleMeet("com.google.Chrome"));

    act(ControlKind::mic);
    EXPECT_EQ(recorder->presses, (QList<Press>{{tab, XKB_KEY_d, XCB_MOD_MASK_CONTROL}}));

    // On another tab the window takes no shortcut: the microphone fails and nothing is typed.
    client->setTitle(tab, u"Inbox - Google Chrome"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->windows().back().title == u"Inbox - Google Chrome"_qs; }, 5000));
    act(ControlKind::mic);
    ASSERT_TRUE(monitor.active()->failure);
    EXPECT_EQ(monitor.active()->failure->kind, ControlKind::mic);

    // Back on the call, the camera's shortcut is the next key the window receives.
    client->setTitle(tab, callTitle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->windows().back().title == callTitle; }, 5000));
    act(ControlKind::camera);
    EXPECT_EQ(recorder->presses,
              (QList<Press>{{tab, XKB_KEY_d, XCB_MOD_MASK_CONTROL}, {tab, XKB_KEY_e, XCB_MOD_MASK_CONTROL}}));
}

}  // namespace
