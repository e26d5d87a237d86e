// A Meet call read and pressed in its page through the accessibility bus: the rules on trees
// shaped as Chromium and Firefox show a call page, the call monitor driven by them, and a local
// page with Meet's labels in Debian's Chromium.
#include "calendar/CallSessionMonitor.h"
#include "platform/fakes/FakeWindowList.h"
#include "platform/fakes/FakeWindowKeystrokes.h"
#include "calendar/MeetPage.h"

#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/WindowKeystrokes.h"
#include "platform/WindowList.h"
#include "support/AccessibleBrowser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace {

using Role = AccessibleNode::Role;
using ControlKind = CallSessionMonitor::ControlKind;

AccessibleNode element(Role role, QString name, unsigned states = AccessibleNode::showing, QStringList actions = {},
                       QString ref = {}, std::vector<AccessibleNode> children = {})
{
    AccessibleNode n;
    n.role = role;
    n.name = std::move(name);
    n.states = states;
    n.actions = std::move(actions);
    n.ref = std::move(ref);
    n.children = std::move(children);
    return n;
}

// A call page as Chromium shows it: aria-pressed buttons are toggle buttons ("check" or
// "uncheck"), the people count a child of its button. Firefox's differ as noted.
AccessibleNode callWindow(bool micMuted, bool cameraOff, bool inCall = true, bool firefox = false)
{
    const unsigned toggle = AccessibleNode::showing;
    const QStringList press = firefox ? QStringList{"press"} : QStringList{"press"};
    const QStringList check = firefox ? QStringList{"press"} : QStringList{"check"};
    std::vector<AccessibleNode> controls{
        element(Role::toggleButton, micMuted ? "Turn on microphone (ctrl + d)" : "Turn off microphone (ctrl + d)",
                toggle | (micMuted ? AccessibleNode::pressed : 0u), check, "p|/mic"),
        element(Role::toggleButton, cameraOff ? "Turn on camera (ctrl + e)" : "Turn off camera (ctrl + e)",
                toggle | (cameraOff ? AccessibleNode::pressed : 0u), check, "p|/cam"),
        element(Role::pushButton, "Present now", AccessibleNode::showing, press, "p|/present"),
    };
    AccessibleNode people = element(Role::pushButton, "Show everyone", AccessibleNode::showing, press, "p|/people");
    if (firefox) {
        people.text = "People 3";
    } else {
        people.children.push_back(element(Role::staticText, "3"));
    }
    controls.push_back(people);
    if (inCall) controls.push_back(element(Role::pushButton, "Leave call", AccessibleNode::showing, press, "p|/leave"));
    AccessibleNode page = element(Role::documentWeb, "Meet - abc-defg-hij", AccessibleNode::showing, {}, "p|/doc",
                                  {element(Role::section, {}, AccessibleNode::showing, {}, {}, std::move(controls))});
    // The browser's own controls never count, whatever their names.
    return element(
        Role::frame, "Meet - abc-defg-hij - Chromium", AccessibleNode::active | AccessibleNode::showing, {}, {},
        {element(Role::pushButton, "Leave call", AccessibleNode::showing, {"press"}, "b|/fake"),
         element(Role::toggleButton, "Turn on microphone", AccessibleNode::showing, {"press"}, "b|/mic"), page});
}

}  // namespace

TEST(MeetPageRules, ReadsTheCallsStateAndButtonsFromThePageOnly)
{
    const MeetPage chromium = MeetPage::from(callWindow(false, true));
    EXPECT_TRUE(chromium.inCall());
    EXPECT_EQ(chromium.micMuted, false);
    EXPECT_EQ(chromium.cameraOn, false);
    EXPECT_FALSE(chromium.sharing);
    EXPECT_EQ(chromium.participants, 3);
    EXPECT_EQ(chromium.mic, (MeetPage::Control{"p|/mic", "check"}));
    EXPECT_EQ(chromium.leave, (MeetPage::Control{"p|/leave", "press"}));
    EXPECT_EQ(chromium.present, (MeetPage::Control{"p|/present", "press"}));
    EXPECT_FALSE(chromium.stopPresenting);

    const MeetPage firefox = MeetPage::from(callWindow(true, false, true, true));
    EXPECT_EQ(firefox.micMuted, true);
    EXPECT_EQ(firefox.cameraOn, true);
    EXPECT_EQ(firefox.participants, 3);  // from the button's text

    // Out of the call (or no page at all), nothing of the browser's own is taken for it.
    const MeetPage left = MeetPage::from(callWindow(false, false, false));
    EXPECT_FALSE(left.inCall());
    AccessibleNode noPage = callWindow(false, false);
    noPage.children.pop_back();
    EXPECT_FALSE(MeetPage::from(noPage).inCall());
    EXPECT_FALSE(MeetPage::from(noPage).mic);

    // Presenting: the stop button and the banner.
    AccessibleNode presenting = callWindow(false, false);
    presenting.children[2].children[0].children[2].name = "Stop presenting";
    const MeetPage sharing = MeetPage::from(presenting);
    EXPECT_TRUE(sharing.sharing);
    EXPECT_EQ(sharing.stopPresenting, (MeetPage::Control{"p|/present", "press"}));

    EXPECT_EQ(MeetPage::firstCount("People 12"), 12);
    EXPECT_EQ(MeetPage::firstCount("99999999999999999999"), 999999999);  // at most nine digits
    EXPECT_FALSE(MeetPage::firstCount("Show everyone"));
}

namespace {

class MeetPageMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apps.reads[700] = {AccessibleRead::Outcome::read, callWindow(false, true)};
        apps.onPerform = [this](const QString& ref, const QString&) {
            if (ref == "p|/mic") apps.reads[700].window = callWindow(true, true);
            if (ref == "p|/leave") apps.reads[700].window = callWindow(true, true, false);
            return true;
        };
        monitor.setWindowList(&windows);
        monitor.setKeystrokes(&keystrokes);
        monitor.setAccessibleApps(&apps);
        monitor.micHot = [] { return true; };
        monitor.start();
        window = windows.open("Chromium", "Meet - abc-defg-hij - Chromium", 700);
        QCoreApplication::processEvents();
    }
    // Runs the looks due within `seconds`, answering every read as it comes.
    void advance(double seconds)
    {
        for (double step = 0; step < seconds; step += 0.05) {
            scheduler.advance(0.05);
            QCoreApplication::processEvents();
        }
    }

    VirtualScheduler scheduler;
    FakeWindowList windows;
    FakeWindowKeystrokes keystrokes;
    FakeAccessibleApps apps;
    CallSessionMonitor monitor{scheduler};
    std::uint32_t window = 0;
};

}  // namespace

TEST_F(MeetPageMonitorTest, TheCallCardShowsThePageAndItsButtonsArePressedThere)
{
    ASSERT_TRUE(monitor.active());
    EXPECT_EQ(monitor.active()->provider.bundleID, "org.chromium.Chromium");
    ASSERT_FALSE(apps.requests.isEmpty());
    EXPECT_TRUE(apps.requests.back().withDocuments);
    EXPECT_EQ(apps.requests.back().windowTitle, "Meet - abc-defg-hij - Chromium");
    EXPECT_EQ(monitor.active()->micMuted, false);
    EXPECT_EQ(monitor.active()->cameraOn, false);
    EXPECT_EQ(monitor.active()->participants, 3);
    EXPECT_TRUE(CallSessionMonitor::canControl(*monitor.active(), ControlKind::leave));
    EXPECT_TRUE(CallSessionMonitor::canControl(*monitor.active(), ControlKind::share));

    monitor.toggleMute();
    EXPECT_EQ(monitor.active()->micMuted, true);  // flipped at once
    QCoreApplication::processEvents();
    ASSERT_EQ(apps.performed.size(), 1);
    EXPECT_EQ(apps.performed[0], (QPair<QString, QString>{"p|/mic", "check"}));
    advance(0.3);  // the first look after the press reads the page again
    EXPECT_EQ(monitor.active()->micMuted, true);
    EXPECT_FALSE(keystrokes.pending());  // no shortcut went

    // Leave presses the page's button; the page then shows no call and the session ends.
    monitor.leave();
    QCoreApplication::processEvents();
    EXPECT_EQ(apps.performed.back(), (QPair<QString, QString>{"p|/leave", "press"}));
    advance(3.5);
    EXPECT_FALSE(monitor.active());
}

TEST_F(MeetPageMonitorTest, AnUnreadablePageFallsBackToTheShortcuts)
{
    apps.reads[700] = {AccessibleRead::Outcome::unreadable, std::nullopt};
    advance(2.1);
    ASSERT_TRUE(monitor.active());
    EXPECT_FALSE(monitor.active()->pageControls);
    EXPECT_FALSE(CallSessionMonitor::canControl(*monitor.active(), ControlKind::leave));
    const int presses = int(apps.performed.size());
    monitor.toggleMute();
    ASSERT_TRUE(keystrokes.pending());
    EXPECT_EQ(keystrokes.pending()->keys, QList<Keystroke>{Keystroke::controlPlus('d')});
    EXPECT_EQ(apps.performed.size(), presses);
}

// A local page with Meet's labels in Debian's Chromium, read and pressed over the accessibility bus.
TEST(MeetPageOnChromium, TogglesTheMicrophoneAndLeavesThroughThePage)
{
    const QByteArray page = R"html(<!doctype html><title>Meet - abc-defg-hij</title>
<button id=mic aria-label="Turn off microphone (ctrl + d)" aria-pressed="false">mic</button>
<button id=cam aria-label="Turn on camera (ctrl + e)" aria-pressed="true">cam</button>
<button aria-label="Present now">present</button>
<button aria-label="Show everyone">People 3</button>
<button id=leave aria-label="Leave call">leave</button>
<script>
mic.onclick = () => {
  const muted = mic.getAttribute('aria-pressed') !== 'true';
  mic.setAttribute('aria-pressed', String(muted));
  mic.setAttribute('aria-label', (muted ? 'Turn on' : 'Turn off') + ' microphone (ctrl + d)');
};
leave.onclick = () => { document.body.innerHTML = '<p>You left the meeting</p>'; };
</script>)html";
    AccessibleBrowser chromium({{"call.html", page}});
    if (!chromium.isRunning()) GTEST_SKIP() << chromium.error().toStdString();
    std::unique_ptr<AccessibleApps> apps = AccessibleApps::create();

    VirtualScheduler scheduler;
    FakeWindowList windows;
    FakeWindowKeystrokes keystrokes;
    CallSessionMonitor monitor(scheduler);
    monitor.setWindowList(&windows);
    monitor.setKeystrokes(&keystrokes);
    monitor.setAccessibleApps(apps.get());
    monitor.micHot = [] { return true; };
    monitor.start();
    windows.open("Chromium", "Meet - abc-defg-hij - Chromium", qint32(chromium.processID()));
    ASSERT_TRUE(monitor.active());

    // The looks every 2 s read the page until the browser shows it on the bus.
    const auto look = [&] {
        scheduler.advance(CallSessionMonitor::kPollSeconds);
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            return monitor.active() && monitor.active()->pageControls;
        },
        60000));
    EXPECT_EQ(monitor.active()->micMuted, false);
    EXPECT_EQ(monitor.active()->cameraOn, false);
    EXPECT_EQ(monitor.active()->participants, 3);

    monitor.toggleMute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.controlInFlight(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            return monitor.active() && monitor.active()->micMuted == true && monitor.active()->pageControls;
        },
        10000));
    EXPECT_FALSE(keystrokes.pending());

    monitor.leave();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            return !monitor.active();
        },
        15000))
        << "the page still shows the call";
    monitor.setAccessibleApps(nullptr);
    apps.reset();
}
