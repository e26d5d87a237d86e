#include "calendar/ZoomControls.h"

#include "platform/AccessibleApps.h"

#include <gtest/gtest.h>

namespace {

using Role = AccessibleNode::Role;
using Button = ZoomControls::Button;

AccessibleNode node(Role role, QString name = {}, std::vector<AccessibleNode> children = {})
{
    AccessibleNode made;
    made.role = role;
    made.name = std::move(name);
    made.children = std::move(children);
    return made;
}

// A button as Zoom's windows offer it on the bus: pressed by its "Press" action.
AccessibleNode button(QString name, Role role = Role::pushButton)
{
    AccessibleNode made = node(role, name);
    made.ref = QStringLiteral("ref:") + name;
    made.actions = {QStringLiteral("Press")};
    return made;
}

Button pressable(const QString& name) { return {name, QStringLiteral("ref:") + name, QStringLiteral("Press")}; }

AccessibleNode group(std::vector<AccessibleNode> children = {}) { return node(Role::panel, {}, std::move(children)); }

AccessibleNode window(QString title, std::vector<AccessibleNode> children)
{
    return node(Role::frame, std::move(title), std::move(children));
}

// A meeting window with its toolbar nested a few levels down, as Zoom draws it.
AccessibleNode meetingWindow(QString title = QStringLiteral("Zoom Meeting"))
{
    return window(std::move(title),
                  {group({group({button("Mute my audio"), button("Stop video"), button("Share")}),
                          group({button("Open participants panel, 4 participants"), button("End")})})});
}

std::optional<ZoomControls> controlsOf(const std::vector<AccessibleNode>& windows)
{
    std::vector<const AccessibleNode*> pointers;
    for (const AccessibleNode& w : windows) pointers.push_back(&w);
    return ZoomControls::inCall(pointers);
}

}  // namespace

TEST(ZoomControls, WindowTitlesChooseWhatIsSwept)
{
    const struct {
        QString title;
        bool swept;
    } cases[] = {
        {"", true},
        {"Zoom Meeting", true},
        {"Meeting Chat", true},
        {"Zoom", false},
        {"zoom share toolbar window", true},
        {"Zoom Share", true},
        {"zoom meeting", false},
    };
    for (const auto& c : cases) {
        const std::optional<ZoomControls> controls = controlsOf({meetingWindow(c.title)});
        EXPECT_EQ(controls.has_value(), c.swept) << c.title.toStdString();
        if (controls) {
            EXPECT_EQ(*controls, (ZoomControls{pressable("Mute my audio"), pressable("Stop video"), pressable("Share"),
                                               std::nullopt, pressable("End"),
                                               pressable("Open participants panel, 4 participants")}));
        }
    }
}

TEST(ZoomControls, ButtonsOfEveryKindFillTheirSlotsByExactName)
{
    using Slot = std::optional<Button> ZoomControls::*;
    const std::optional<Slot> none;
    const struct {
        QString name;
        std::optional<Slot> slot;
    } cases[] = {
        {"Mute my audio", &ZoomControls::audio},
        {"Unmute my audio", &ZoomControls::audio},
        {"mute my audio", none},
        {"Start video", &ZoomControls::video},
        {"Stop video", &ZoomControls::video},
        {"Share", &ZoomControls::share},
        {"Share screen", none},
        {"Stop share", &ZoomControls::stopShare},
        {"End", &ZoomControls::end},
        {"End meeting", none},
        {"Open participants panel", &ZoomControls::participants},
        {"Open participants panel, 4 participants", &ZoomControls::participants},
    };
    for (const Role role : {Role::pushButton, Role::toggleButton, Role::checkBox}) {
        for (const auto& c : cases) {
            // The probed button comes first, so it keeps its slot against the regular toolbar's;
            // a text of the same name is no button.
            AccessibleNode probe = button(c.name, role);
            probe.ref = QStringLiteral("probe");
            AccessibleNode notAButton = node(Role::label, QStringLiteral("Mute my audio"));
            const std::optional<ZoomControls> controls = controlsOf(
                {window("Zoom Meeting", {probe, notAButton, group({button("Mute my audio"), button("End")})})});
            ASSERT_TRUE(controls) << c.name.toStdString();
            for (const Slot slot : {&ZoomControls::audio, &ZoomControls::video, &ZoomControls::share,
                                    &ZoomControls::stopShare, &ZoomControls::end, &ZoomControls::participants}) {
                const std::optional<Button>& found = (*controls).*slot;
                EXPECT_EQ(found && found->ref == u"probe", c.slot == slot) << c.name.toStdString();
            }
        }
    }
}

TEST(ZoomControls, SlotsAreSharedAcrossWindowsAndTheSweepStopsAtACompleteCall)
{
    AccessibleNode firstMute = button("Mute my audio");
    firstMute.ref = QStringLiteral("first");
    const std::optional<ZoomControls> controls = controlsOf(
        {window("Zoom Meeting", {firstMute}), window("Zoom", {button("End")}),
         window("zoom share toolbar window", {button("Unmute my audio"), button("Stop share")}), meetingWindow()});
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->audio->ref, QStringLiteral("first"));
    EXPECT_EQ(controls->stopShare, pressable("Stop share"));
    // Found before the window that would have completed it is reached.
    EXPECT_EQ(controls->end, std::nullopt);
    EXPECT_EQ(controls->video, std::nullopt);
}

TEST(ZoomControls, APreviewWithoutEndOrStopShareIsNoCall)
{
    EXPECT_EQ(controlsOf({window("Zoom Meeting", {button("Mute my audio"), button("Start video")})}), std::nullopt);
    EXPECT_EQ(controlsOf({window("Zoom Meeting", {button("End"), button("Stop share")})}), std::nullopt);
    EXPECT_EQ(controlsOf({}), std::nullopt);
    // A button that offers no action is still read, and pressed by none.
    AccessibleNode mute = button("Mute my audio");
    mute.actions.clear();
    const std::optional<ZoomControls> controls = controlsOf({window("", {mute, button("End")})});
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->audio->action, std::nullopt);
    EXPECT_EQ(ZoomControls::description(controls->audio), QStringLiteral("Mute my audio"));
    EXPECT_EQ(ZoomControls::description(controls->share), std::nullopt);
}

TEST(ZoomControls, SweepsStopAtTheirCapOnlyBeforeOpeningAnElement)
{
    // The buttons sit inside the first of the window's groups: they are read only when the
    // groups before the cap leave room to open it.
    const struct {
        int groups;
        bool found;
    } windowCases[] = {{3999, true}, {4000, false}};
    for (const auto& c : windowCases) {
        std::vector<AccessibleNode> groups{group({button("Mute my audio"), button("End")})};
        for (int i = 1; i < c.groups; ++i) groups.push_back(group());
        EXPECT_EQ(controlsOf({window("Zoom Meeting", groups)}).has_value(), c.found) << c.groups;
    }

    const struct {
        int groups;
        bool found;
    } confirmationCases[] = {{399, true}, {400, false}};
    for (const auto& c : confirmationCases) {
        std::vector<AccessibleNode> groups{group({button("Leave meeting")})};
        for (int i = 1; i < c.groups; ++i) groups.push_back(group());
        const AccessibleNode only = window("", groups);
        EXPECT_EQ(ZoomControls::endConfirmation({&only}).has_value(), c.found) << c.groups;
    }
}

TEST(ZoomControls, TheEndConfirmationIsTheFirstLeaveMeetingButtonOfAnyWindow)
{
    AccessibleNode first = button("Leave meeting");
    first.ref = QStringLiteral("first");
    AccessibleNode held = node(
        Role::other, {},
        {window("Zoom", {button("leave meeting")}), window("", {group({first}), group({button("Leave meeting")})})});
    const std::optional<Button> leave = ZoomControls::endConfirmation(ZoomControls::windowsOf(held, true));
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->ref, QStringLiteral("first"));
    EXPECT_EQ(leave->action, QStringLiteral("Press"));

    const AccessibleNode noConfirmation = window("Zoom", {button("End")});
    EXPECT_EQ(ZoomControls::endConfirmation(ZoomControls::windowsOf(noConfirmation)), std::nullopt);
}

TEST(ZoomControls, TheButtonsPressActionIsTheToolkitsPressElseItsFirstAction)
{
    const struct {
        QStringList actions;
        std::optional<QString> chosen;
    } cases[] = {
        {{"SetFocus", "Press"}, "Press"},
        {{"toggle", "click"}, "toggle"},
        {{"doDefault"}, "doDefault"},
        {{"ShowMenu", "Other"}, "ShowMenu"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        AccessibleNode mute = button("Mute my audio");
        mute.actions = c.actions;
        const std::optional<ZoomControls> controls = controlsOf({window("", {mute, button("End")})});
        ASSERT_TRUE(controls);
        EXPECT_EQ(controls->audio->action, c.chosen) << c.actions.join(u',').toStdString();
    }
}
