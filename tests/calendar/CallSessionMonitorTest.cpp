#include "calendar/CallSessionMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/WindowKeystrokes.h"
#include "platform/fakes/FakeWindowKeystrokes.h"
#include "platform/WindowList.h"
#include "platform/fakes/FakeWindowList.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "support/BrowserWindowTrees.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <vector>

using Provider = CallSessionMonitor::Provider;
using ControlKind = CallSessionMonitor::ControlKind;
using Afterwards = WindowKeystrokes::Afterwards;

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
    QObject::connect(&monitor, &CallSessionMonitor::sessionChanged, [&] {
        EXPECT_FALSE(monitor.active().has_value());
        ++changes;
    });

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
        QObject::connect(&monitor, &CallSessionMonitor::sessionChanged, [this] { ++changes; });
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

    // Browsers' windows read on the accessibility bus, each showing `tabs` with the call's tab
    // ("t|/call") at Meet's address when it is in front.
    enum class CallTab { inFront, behind, closed };
    void browsersShow(CallTab call)
    {
        monitor.setAccessibleApps(&apps);
        QList<std::pair<QString, QString>> tabs{{"Inbox", "t|/inbox"}};
        if (call != CallTab::closed) tabs.append(std::pair<QString, QString>("Meet - abc-defg-hij", "t|/call"));
        apps.reads[0] = {AccessibleRead::Outcome::read,
                         call == CallTab::inFront ? browserWindowTree(tabs, 1, "https://meet.google.com/abc-defg-hij")
                                                  : browserWindowTree(tabs, 0, "https://mail.test/")};
    }
    // Lets the reads of the tree answer.
    void settle() { QCoreApplication::processEvents(); }
    // Runs the looks due within `seconds`, each read answered as it comes.
    void advance(double seconds)
    {
        for (double step = 0; step < seconds; step += 0.5) {
            scheduler.advance(0.5);
            settle();
        }
    }

    VirtualScheduler scheduler;
    FakeWindowList windows;
    FakeAccessibleApps apps;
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

TEST_F(CallSessionMonitorWindowsTest, MeetCallNeedsACallAddressInFrontAndAMicrophoneInUse)
{
    browsersShow(CallTab::inFront);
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
        settle();
        EXPECT_FALSE(monitor.active()) << "the microphone is idle";
        setMic(true);
        settle();
        ASSERT_EQ(provider(), Provider::googleMeet("com.google.Chrome"));
        EXPECT_EQ(monitor.active()->title, c.sessionTitle);
        EXPECT_FALSE(monitor.active()->micMuted || monitor.active()->cameraOn || monitor.active()->participants);
        monitor.stop();
        setMic(false);
        windows.close(tab);
        monitor.start();
    }
}

TEST_F(CallSessionMonitorWindowsTest, AMeetTitleIsNoCallWithoutMeetsAddress)
{
    micInUse = true;
    monitor.setAccessibleApps(&apps);
    const QList<std::pair<QString, QString>> tabs{{"Meet - abc-defg-hij", "t|/fake"}};
    for (const QString& address :
         {u"https://meet.example.com/abc-defg-hij"_qs, u"https://meet.google.com/"_qs,
          u"http://meet.google.com/abc-defg-hij"_qs, u"https://evil.test/?meet.google.com/abc-defg-hij"_qs}) {
        SCOPED_TRACE(address.toStdString());
        apps.reads[0] = {AccessibleRead::Outcome::read, browserWindowTree(tabs, 0, address)};
        const std::uint32_t window = windows.open("Google-chrome", "Meet - abc-defg-hij - Google Chrome");
        advance(4);
        EXPECT_FALSE(monitor.active());
        // Read once under that title, not at every change of the desktop.
        const qsizetype reads = apps.requests.size();
        windows.open("Gedit", "notes");
        setMic(true);
        settle();
        EXPECT_EQ(apps.requests.size(), reads);
        windows.close(window);
    }
    // No tree to read: no call, whatever the title.
    apps.available = false;
    windows.open("Google-chrome", "Meet \u2013 Weekly sync - Google Chrome");
    advance(4);
    EXPECT_FALSE(monitor.active());
}

TEST_F(CallSessionMonitorWindowsTest, MeetCallStaysBehindOtherTabsUntilItsTabOrWindowCloses)
{
    const QString callTitle = u"Meet - abc-defg-hij - Google Chrome"_qs;
    micInUse = true;
    browsersShow(CallTab::inFront);
    const std::uint32_t other = windows.open("Google-chrome", "Inbox - Google Chrome");
    std::uint32_t tab = windows.open("Google-chrome", callTitle);
    settle();
    ASSERT_TRUE(monitor.active());

    // The window closed: the second look without it ends the call.
    windows.close(tab);
    EXPECT_TRUE(monitor.active());
    advance(2);
    EXPECT_FALSE(monitor.active());

    // Another tab in front: the call runs on behind it, with or without the microphone, for as
    // long as its tab lives; the second look that finds the tab gone ends it.
    tab = windows.open("Google-chrome", callTitle);
    settle();
    ASSERT_TRUE(monitor.active());
    browsersShow(CallTab::behind);
    windows.retitle(tab, "Inbox - Google Chrome");
    advance(60);
    micInUse = false;
    advance(60);
    EXPECT_TRUE(monitor.active());
    browsersShow(CallTab::closed);
    advance(2);
    EXPECT_TRUE(monitor.active());
    advance(2);
    EXPECT_FALSE(monitor.active());

    // Back in front at another address, it has left the call.
    micInUse = true;
    browsersShow(CallTab::inFront);
    windows.retitle(tab, callTitle);
    settle();
    ASSERT_TRUE(monitor.active());
    apps.reads[0].window = browserWindowTree({{"Meet", "t|/call"}}, 0, "https://meet.google.com/landing");
    advance(2);
    EXPECT_FALSE(monitor.active());

    // Unanswered reads: with the microphone idle the second ends it, else the fifteenth.
    apps.reads[0].window = browserWindowTree({{"Meet", "t|/call"}}, 0, "https://meet.google.com/xyz-abcd-efg");
    windows.retitle(tab, "Meet - xyz-abcd-efg - Google Chrome");
    settle();
    ASSERT_TRUE(monitor.active());
    apps.reads[0] = {AccessibleRead::Outcome::unreadable, std::nullopt};
    advance(2 * 14);
    EXPECT_TRUE(monitor.active());
    advance(2);
    EXPECT_FALSE(monitor.active());

    // The browser quitting ends the call at the next look.
    browsersShow(CallTab::inFront);
    windows.retitle(tab, callTitle);
    settle();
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
    browsersShow(CallTab::inFront);
    windows.open("Brave-browser", "Meet - abc-defg-hij - Brave");
    settle();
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

// The fake desktop's windows, noting when the monitor reads them, counted from the recorder's start.
class LookRecorder final : public WindowList {
public:
    LookRecorder(FakeWindowList& windows, const Scheduler& scheduler)
        : windows_(windows)
        , scheduler_(scheduler)
        , origin_(scheduler.now())
    {
        connect(&windows_, &WindowList::windowsChanged, this, &WindowList::windowsChanged);
    }
    bool isAvailable() const override { return true; }
    QList<ListedWindow> windows() const override
    {
        if (looks.empty() || looks.back() != scheduler_.now()) looks.push_back(scheduler_.now());
        return windows_.windows();
    }
    std::vector<long> milliseconds() const
    {
        std::vector<long> rounded;
        for (const double look : looks) rounded.push_back(std::lround((look - origin_) * 1000));
        return rounded;
    }

    mutable std::vector<double> looks;

private:
    FakeWindowList& windows_;
    const Scheduler& scheduler_;
    double origin_;
};

// A running monitor whose controls type into the fake desktop's windows.
class CallControlsTest : public CallSessionMonitorWindowsTest {
protected:
    void SetUp() override
    {
        monitor.setKeystrokes(&keystrokes);
        CallSessionMonitorWindowsTest::SetUp();
    }

    void tap(ControlKind kind)
    {
        switch (kind) {
        case ControlKind::mic: monitor.toggleMute(); break;
        case ControlKind::camera: monitor.toggleCamera(); break;
        case ControlKind::share: monitor.toggleShare(); break;
        case ControlKind::leave: monitor.leave(); break;
        }
    }

    std::optional<CallSessionMonitor::ControlFailure> failure() const
    {
        return monitor.active() ? monitor.active()->failure : std::nullopt;
    }

    // A Meet call in Chrome's window, heard on the microphone.
    std::uint32_t openMeetCall()
    {
        micInUse = true;
        browsersShow(CallTab::inFront);
        const std::uint32_t tab = windows.open("Google-chrome", meetTitle);
        settle();
        EXPECT_EQ(provider(), Provider::googleMeet("com.google.Chrome"));
        return tab;
    }

    const QString meetTitle = u"Meet - abc-defg-hij - Google Chrome"_qs;
    FakeWindowKeystrokes keystrokes;
};

TEST_F(CallControlsTest, ZoomControlsTypeZoomsShortcutsIntoItsMeetingWindow)
{
    windows.open("zoom", "Zoom Workplace");
    const std::uint32_t meeting = windows.open("zoom", "Zoom Meeting");
    ASSERT_EQ(provider(), Provider::zoom());
    const struct {
        ControlKind kind;
        char key;
        Afterwards afterwards;  // share and leave leave Zoom's picker or confirmation in front
    } cases[] = {
        {ControlKind::mic, 'a', Afterwards::restorePrevious},
        {ControlKind::camera, 'v', Afterwards::restorePrevious},
        {ControlKind::share, 's', Afterwards::leaveTargetInFront},
        {ControlKind::leave, 'q', Afterwards::leaveTargetInFront},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        keystrokes.typed.clear();
        tap(c.kind);
        ASSERT_TRUE(keystrokes.pending());
        EXPECT_TRUE(monitor.controlInFlight());
        ASSERT_TRUE(keystrokes.confirm());
        EXPECT_EQ(keystrokes.typed,
                  (QList<FakeWindowKeystrokes::Typed>{{meeting, {Keystroke::altPlus(c.key)}, c.afterwards}}));
        EXPECT_FALSE(monitor.controlInFlight());
    }
    // Nothing tells the states here, so none was guessed, and nothing failed.
    EXPECT_EQ(monitor.active()->micMuted, std::nullopt);
    EXPECT_EQ(monitor.active()->cameraOn, std::nullopt);
    EXPECT_EQ(failure(), std::nullopt);
}

TEST_F(CallControlsTest, AShortcutThatCannotGoFlagsItsControlWithANewNonceEachTime)
{
    const std::uint32_t meeting = windows.open("zoom", "Zoom Meeting");
    const struct {
        const char* why;
        ControlKind kind;
        std::function<void()> answer;
    } cases[] = {
        {"not confirmed in time", ControlKind::mic, [&] { keystrokes.timeOut(); }},
        {"the same again", ControlKind::mic, [&] { keystrokes.timeOut(); }},
        {"retitled while coming to the front", ControlKind::camera,
         [&] {
             windows.retitle(meeting, "Zoom");
             EXPECT_FALSE(keystrokes.confirm());
             windows.retitle(meeting, "Zoom Meeting");
         }},
        {"refused by the desktop", ControlKind::leave, [&] { keystrokes.timeOut(); }},
    };
    std::int64_t lastNonce = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        tap(c.kind);
        c.answer();
        ASSERT_TRUE(failure());
        EXPECT_EQ(failure()->kind, c.kind);
        EXPECT_GT(failure()->nonce, lastNonce);
        lastNonce = failure()->nonce;
        EXPECT_FALSE(monitor.controlInFlight());
    }
    EXPECT_TRUE(keystrokes.typed.isEmpty());

    // Without any way to type, a control fails at once.
    monitor.setKeystrokes(nullptr);
    monitor.toggleShare();
    EXPECT_EQ(failure(), (CallSessionMonitor::ControlFailure{ControlKind::share, lastNonce + 1}));
}

TEST_F(CallControlsTest, KnownStatesFlipAtOnceAndFlipBackWhenTheShortcutFails)
{
    windows.open("zoom", "Zoom Meeting");
    CallSessionMonitor::Session known = *monitor.active();
    known.micMuted = true;
    monitor.setActive(known);
    const int before = changes;
    monitor.toggleMute();
    EXPECT_EQ(monitor.active()->micMuted, false);
    keystrokes.timeOut();
    EXPECT_EQ(monitor.active()->micMuted, true);
    EXPECT_EQ(failure()->kind, ControlKind::mic);
    EXPECT_EQ(changes, before + 2) << "the flip, then its undoing together with the failure";
}

TEST_F(CallControlsTest, EachControlRestartsTheLooksThatFollowIt)
{
    LookRecorder recorder(windows, scheduler);
    monitor.setWindowList(&recorder);
    windows.open("zoom", "Zoom Meeting");  // the call starts at 0, the regular poll every 2 s
    ASSERT_TRUE(monitor.active());
    scheduler.advance(0.5);
    monitor.toggleMute();
    ASSERT_TRUE(keystrokes.confirm());
    recorder.looks.clear();
    scheduler.advance(1.4);
    EXPECT_EQ(recorder.milliseconds(), (std::vector<long>{750, 1650}));

    // A failed control at 1.9 s starts the series again; the first one's last look never comes.
    monitor.toggleCamera();
    keystrokes.timeOut();
    recorder.looks.clear();
    scheduler.advance(4.15);
    EXPECT_EQ(recorder.milliseconds(), (std::vector<long>{2000, 2150, 3050, 4000, 5050, 6000}));
}

TEST_F(CallControlsTest, MeetTakesMicrophoneAndCameraShortcutsOnlyInItsWindowStillTitledAsTheCall)
{
    const std::uint32_t tab = openMeetCall();
    monitor.toggleMute();
    ASSERT_TRUE(keystrokes.confirm());
    monitor.toggleCamera();
    ASSERT_TRUE(keystrokes.confirm());
    EXPECT_EQ(keystrokes.typed, (QList<FakeWindowKeystrokes::Typed>{
                                    {tab, {Keystroke::controlPlus('d')}, Afterwards::restorePrevious},
                                    {tab, {Keystroke::controlPlus('e')}, Afterwards::restorePrevious},
                                }));
    keystrokes.typed.clear();

    // The window turned to another tab while it came to the front: nothing is typed.
    monitor.toggleMute();
    windows.retitle(tab, "Inbox - Google Chrome");
    EXPECT_FALSE(keystrokes.confirm());
    EXPECT_EQ(failure()->kind, ControlKind::mic);
    // Still on the other tab: the control fails without bringing the window forward.
    monitor.toggleCamera();
    EXPECT_FALSE(keystrokes.pending());
    EXPECT_EQ(failure()->kind, ControlKind::camera);
    EXPECT_TRUE(keystrokes.typed.isEmpty());
}

TEST_F(CallControlsTest, MeetsShareAndLeaveDoNothing)
{
    openMeetCall();
    const CallSessionMonitor::Session before = *monitor.active();
    const int changesBefore = changes;
    for (const ControlKind kind : {ControlKind::share, ControlKind::leave}) {
        EXPECT_FALSE(CallSessionMonitor::canControl(before.provider, kind));
        EXPECT_TRUE(CallSessionMonitor::canControl(Provider::zoom(), kind));
        tap(kind);
    }
    EXPECT_FALSE(keystrokes.pending());
    EXPECT_EQ(*monitor.active(), before);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "the regular poll alone: no looks follow";
}

TEST_F(CallControlsTest, ATapWhileAShortcutIsOnItsWayDoesNothing)
{
    windows.open("zoom", "Zoom Meeting");
    monitor.toggleMute();
    const std::uint32_t window = keystrokes.pending()->window;
    const int changesBefore = changes;
    for (const ControlKind kind : {ControlKind::mic, ControlKind::camera, ControlKind::share, ControlKind::leave})
        tap(kind);
    EXPECT_EQ(keystrokes.refused, 0);
    EXPECT_EQ(keystrokes.pending()->keys, QList<Keystroke>{Keystroke::altPlus('a')});
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(failure(), std::nullopt);
    ASSERT_TRUE(keystrokes.confirm());
    EXPECT_EQ(keystrokes.typed.size(), 1);
    EXPECT_EQ(keystrokes.typed.front().window, window);
}

TEST_F(CallControlsTest, StopOrTheCallsEndDropsTheShortcutOnItsWay)
{
    windows.open("zoom", "Zoom Meeting");
    monitor.toggleMute();
    ASSERT_TRUE(keystrokes.pending());
    monitor.stop();
    EXPECT_FALSE(keystrokes.pending());
    EXPECT_EQ(keystrokes.cancelled, 1);
    EXPECT_FALSE(monitor.controlInFlight());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A new session starts free to act; Zoom quitting ends it and drops its shortcut too.
    monitor.start();
    ASSERT_TRUE(monitor.active());
    monitor.toggleCamera();
    ASSERT_TRUE(keystrokes.pending());
    for (const ListedWindow& window : windows.windows()) windows.close(window.id);
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(keystrokes.cancelled, 2);
    EXPECT_FALSE(monitor.controlInFlight());
}

TEST_F(CallControlsTest, ZoomStaysInACallWhileItRebuildsItsWindowAfterLeave)
{
    const std::uint32_t meeting = windows.open("zoom", "Zoom Meeting");
    windows.open("zoom", "Zoom Workplace");
    monitor.leave();
    ASSERT_TRUE(keystrokes.confirm());
    // The user answers Zoom's confirmation; its meeting window goes.
    windows.close(meeting);
    scheduler.advance(CallSessionMonitor::kZoomRebuildingSeconds - 0.1);
    EXPECT_TRUE(monitor.active());
    // Then the third look that misses it ends the call.
    scheduler.advance(2 * 2);
    EXPECT_TRUE(monitor.active());
    scheduler.advance(2);
    EXPECT_FALSE(monitor.active());
}

}  // namespace
