// Zoom's meeting window read and pressed through the accessibility bus: the call monitor on a
// tree shaped as a Qt client's is (measured), and a Qt meeting client of the tests' own on a
// private bus.
#include "calendar/CallSessionMonitor.h"
#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/fakes/FakeWindowKeystrokes.h"
#include "platform/fakes/FakeWindowList.h"
#include "support/AccessibleBrowser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace {

using Role = AccessibleNode::Role;
using ControlKind = CallSessionMonitor::ControlKind;

AccessibleNode button(QString name, QString ref, Role role = Role::pushButton)
{
    AccessibleNode node;
    node.role = role;
    node.name = std::move(name);
    node.states = AccessibleNode::showing;
    node.actions = role == Role::checkBox ? QStringList{"Toggle"} : QStringList{"Press", "SetFocus"};
    node.ref = std::move(ref);
    return node;
}

// A Qt client's meeting window as the bus gives it: the top level a filler named by its title,
// plain buttons pushed with "Press".
AccessibleNode meetingWindow(bool muted, bool videoOn, bool withEnd = true)
{
    AccessibleNode window;
    window.role = Role::filler;
    window.name = "Zoom Meeting";
    window.states = AccessibleNode::active | AccessibleNode::showing;
    AccessibleNode bar;
    bar.role = Role::panel;
    bar.children = {button(muted ? "Unmute my audio" : "Mute my audio", "z|/audio"),
                    button(videoOn ? "Stop video" : "Start video", "z|/video"), button("Share", "z|/share"),
                    button("Open participants panel, 3 participants", "z|/people")};
    if (withEnd) bar.children.push_back(button("End", "z|/end"));
    window.children = {bar};
    return window;
}

AccessibleNode confirmation()
{
    AccessibleNode dialog;
    dialog.role = Role::dialog;
    dialog.name = "End meeting";
    dialog.states = AccessibleNode::active | AccessibleNode::showing;
    dialog.children = {button("Leave meeting", "z|/leave")};
    return dialog;
}

class ZoomOnBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apps.reads[900] = {AccessibleRead::Outcome::read, meetingWindow(false, false)};
        apps.onPerform = [this](const QString& ref, const QString&) {
            if (ref == "z|/audio") apps.reads[900].window = meetingWindow(true, false);
            if (ref == "z|/end") {
                // Every window, read as one: the meeting and, over it, the confirmation.
                AccessibleNode all;
                all.children = {meetingWindow(true, false), confirmation()};
                apps.reads[900].window = all;
            }
            return true;
        };
        monitor.setWindowList(&windows);
        monitor.setKeystrokes(&keystrokes);
        monitor.setAccessibleApps(&apps);
        monitor.start();
        windows.open("zoom", "Zoom Meeting", 900);
        settle();
    }
    void advance(double seconds)
    {
        for (double step = 0; step < seconds; step += 0.05) {
            scheduler.advance(0.05);
            settle();
        }
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    VirtualScheduler scheduler;
    FakeWindowList windows;
    FakeWindowKeystrokes keystrokes;
    FakeAccessibleApps apps;
    CallSessionMonitor monitor{scheduler};
};

}  // namespace

TEST_F(ZoomOnBusTest, TheCallCardShowsTheWindowsButtonsAndTheyArePressedThere)
{
    ASSERT_TRUE(monitor.active());
    ASSERT_FALSE(apps.requests.isEmpty());
    EXPECT_EQ(apps.requests[0].processID, 900);
    EXPECT_EQ(apps.requests[0].windowTitle, "Zoom Meeting");
    EXPECT_TRUE(monitor.active()->pageControls);
    EXPECT_EQ(monitor.active()->micMuted, false);
    EXPECT_EQ(monitor.active()->cameraOn, false);
    EXPECT_EQ(monitor.active()->sharing, false);
    EXPECT_EQ(monitor.active()->participants, 3);

    monitor.toggleMute();
    EXPECT_EQ(monitor.active()->micMuted, true);  // flipped at once
    settle();
    ASSERT_EQ(apps.performed.size(), 1);
    EXPECT_EQ(apps.performed[0], (QPair<QString, QString>{"z|/audio", "Press"}));
    EXPECT_FALSE(keystrokes.pending()) << "no shortcut went";
    advance(0.3);  // the look after the press reads the window again
    EXPECT_EQ(monitor.active()->micMuted, true);

    // Leave presses End, then the confirmation's "Leave meeting" in the window Zoom brings up.
    monitor.leave();
    settle();
    ASSERT_EQ(apps.performed.size(), 2);
    EXPECT_EQ(apps.performed[1].first, "z|/end");
    advance(0.3);
    ASSERT_EQ(apps.performed.size(), 3);
    EXPECT_EQ(apps.performed[2], (QPair<QString, QString>{"z|/leave", "Press"}));
    EXPECT_TRUE(apps.requests.back().allWindows);
    EXPECT_FALSE(keystrokes.pending());
}

TEST_F(ZoomOnBusTest, AClientThatPublishesNothingTakesTheShortcuts)
{
    for (const AccessibleRead::Outcome outcome :
         {AccessibleRead::Outcome::noTree, AccessibleRead::Outcome::unreadable}) {
        apps.reads[900] = {outcome, std::nullopt};
        advance(CallSessionMonitor::kPollSeconds + 0.1);
        ASSERT_TRUE(monitor.active());
        EXPECT_FALSE(monitor.active()->pageControls);
        const qsizetype presses = apps.performed.size();
        monitor.toggleCamera();
        ASSERT_TRUE(keystrokes.pending());
        EXPECT_EQ(keystrokes.pending()->keys, QList<Keystroke>{Keystroke::altPlus('v')});
        EXPECT_EQ(apps.performed.size(), presses);
        keystrokes.confirm();
        advance(2.5);
    }
    // A window of other buttons (a waiting room: no End) is no call to press either.
    apps.reads[900] = {AccessibleRead::Outcome::read, meetingWindow(false, false, false)};
    advance(CallSessionMonitor::kPollSeconds + 0.1);
    EXPECT_FALSE(monitor.active()->pageControls);
}

// A Qt meeting client of the tests' own on a private accessibility bus: its real buttons read
// into the call card, the island's toggle pressing its microphone button, Leave ending it.
TEST(ZoomOnQtClient, ReadsAndPressesTheClientsOwnButtons)
{
    AccessibleBrowser client(AccessibleBrowser::QtProgram{QStringLiteral(LUMEVA_MEETING_CLIENT)});
    if (!client.isRunning()) GTEST_SKIP() << client.error().toStdString();
    std::unique_ptr<AccessibleApps> apps = AccessibleApps::create();

    VirtualScheduler scheduler;
    FakeWindowList windows;
    FakeWindowKeystrokes keystrokes;
    CallSessionMonitor monitor(scheduler);
    monitor.setWindowList(&windows);
    monitor.setKeystrokes(&keystrokes);
    monitor.setAccessibleApps(apps.get());
    monitor.start();
    windows.open("zoom", "Zoom Meeting", qint32(client.processID()));
    ASSERT_TRUE(monitor.active());

    // The looks every 2 s read the window until the client shows it on the bus.
    const auto look = [&] {
        scheduler.advance(CallSessionMonitor::kPollSeconds);
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            return monitor.active() && monitor.active()->pageControls;
        },
        60000))
        << "the client's window was not read";
    ASSERT_TRUE(monitor.active() && monitor.active()->pageControls);
    EXPECT_EQ(monitor.active()->micMuted, false);
    EXPECT_EQ(monitor.active()->cameraOn, false);
    EXPECT_EQ(monitor.active()->participants, 3);

    monitor.toggleMute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.output().contains("audio muted"); }, 30000))
        << "the client's button was not pressed";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            return !monitor.controlInFlight() && monitor.active() && monitor.active()->micMuted == true &&
                   monitor.active()->pageControls;
        },
        30000));
    EXPECT_FALSE(keystrokes.pending());

    monitor.leave();
    const auto step = [&] {
        scheduler.advance(0.25);
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            step();
            return client.output().contains("left");
        },
        30000))
        << client.output().toStdString();
    EXPECT_FALSE(keystrokes.pending());
    monitor.setAccessibleApps(nullptr);
    apps.reset();
}
