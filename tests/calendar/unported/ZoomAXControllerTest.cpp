#include "calendar/unported/ZoomAXController.h"

#include "foundation/Clock.h"

#include <QStringList>

#include <gtest/gtest.h>

using Ptr = AccessibleElement::Ptr;
using Controls = ZoomAXController::Controls;

namespace {

Ptr element(QString role, std::vector<Ptr> children = {})
{
    auto made = std::make_shared<AccessibleElement>();
    made->role = std::move(role);
    made->children = std::move(children);
    return made;
}

Ptr button(QString description)
{
    Ptr made = element(QStringLiteral("AXButton"));
    made->description = std::move(description);
    made->pressable = true;
    return made;
}

Ptr group(std::vector<Ptr> children = {}) { return element(QStringLiteral("AXGroup"), std::move(children)); }

Ptr window(std::optional<QString> title, std::vector<Ptr> children)
{
    Ptr made = element(QStringLiteral("AXWindow"), std::move(children));
    made->title = std::move(title);
    return made;
}

// Zoom as its accessibility tree shows it, attached as pid 42; `lookups` counts the fresh
// application elements the controller asked for, one per look at the windows or the menus.
struct ZoomRig {
    ManualClock clock;
    Ptr application = element(QStringLiteral("AXApplication"));
    int lookups = 0;
    ZoomAXController zoom{clock, [this](std::int64_t pid) -> Ptr {
                              ++lookups;
                              return pid == 42 ? application : nullptr;
                          }};

    ZoomRig() { zoom.attach(42); }

    void setWindows(std::vector<Ptr> windows) { application->windows = std::move(windows); }
};

// A meeting window with its toolbar nested a few levels down, as Zoom draws it.
struct MeetingWindow {
    Ptr mute = button("Mute my audio");
    Ptr video = button("Stop video");
    Ptr share = button("Share");
    Ptr participants = button("Open participants panel, 4 participants");
    Ptr end = button("End");
    Ptr window;

    explicit MeetingWindow(std::optional<QString> title = QStringLiteral("Zoom Meeting"))
        : window(::window(std::move(title), {group({group({mute, video, share}), group({participants, end})})}))
    {
    }
};

}  // namespace

TEST(ZoomAXController, WindowTitlesChooseWhatIsSweptAndWhatCountsAsAMeeting)
{
    const struct {
        std::optional<QString> title;
        bool swept;
        bool meeting;
    } cases[] = {
        {std::nullopt, true, false},    {"", true, false},      {"Zoom Meeting", true, true},
        {"Meeting Chat", true, false},  {"Zoom", false, false}, {"zoom share toolbar window", true, true},
        {"Zoom Share", true, false},  // swept lowercased, counted only as spelled
        {"zoom meeting", false, false},
    };
    for (const auto& c : cases) {
        ZoomRig rig;
        MeetingWindow meeting(c.title);
        rig.setWindows({meeting.window});
        const std::string label = c.title.value_or("(none)").toStdString();
        EXPECT_EQ(rig.zoom.inCallControls().has_value(), c.swept) << label;
        EXPECT_EQ(rig.zoom.meetingWindowExists(), c.meeting) << label;
    }
}

TEST(ZoomAXController, ButtonsFillTheirSlotsByExactDescription)
{
    const std::optional<Ptr Controls::*> none;
    const struct {
        QString description;
        std::optional<Ptr Controls::*> slot;
    } cases[] = {
        {"Mute my audio", &Controls::audio},
        {"Unmute my audio", &Controls::audio},
        {"mute my audio", none},
        {"Start video", &Controls::video},
        {"Stop video", &Controls::video},
        {"Share", &Controls::share},
        {"Share screen", none},
        {"Stop share", &Controls::stopShare},
        {"End", &Controls::end},
        {"End meeting", none},
        {"Open participants panel", &Controls::participants},
        {"Open participants panel, 4 participants", &Controls::participants},
    };
    for (const auto& c : cases) {
        ZoomRig rig;
        const Ptr probe = button(c.description);
        // The probed button comes first, so it keeps its slot against the regular toolbar's.
        const Ptr notAButton = element(QStringLiteral("AXStaticText"));
        notAButton->description = QStringLiteral("Mute my audio");
        rig.setWindows({window("Zoom Meeting", {probe, notAButton, group({button("Mute my audio"), button("End")})})});
        const std::optional<Controls> controls = rig.zoom.inCallControls();
        ASSERT_TRUE(controls) << c.description.toStdString();
        for (const auto slot : {&Controls::audio, &Controls::video, &Controls::share, &Controls::stopShare,
                                &Controls::end, &Controls::participants}) {
            EXPECT_EQ((*controls).*slot == probe, c.slot == slot) << c.description.toStdString();
            EXPECT_NE((*controls).*slot, notAButton);
        }
    }
}

TEST(ZoomAXController, SlotsAreSharedAcrossWindowsAndTheScanStopsAtACompleteWindow)
{
    ZoomRig rig;
    const Ptr firstMute = button("Mute my audio");
    const Ptr later = button("Unmute my audio");
    const Ptr stopShare = button("Stop share");
    MeetingWindow other;
    rig.setWindows({window("Zoom Meeting", {firstMute}), window("Zoom", {button("End")}),
                    window("zoom share toolbar window", {later, stopShare}), other.window});
    const std::optional<Controls> controls = rig.zoom.inCallControls();
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->audio, firstMute);
    EXPECT_EQ(controls->stopShare, stopShare);
    // Found before the window that would have completed it is reached.
    EXPECT_EQ(controls->end, nullptr);
    EXPECT_EQ(controls->video, nullptr);
}

TEST(ZoomAXController, APreviewWithoutEndOrStopShareIsNoCall)
{
    ZoomRig rig;
    MeetingWindow meeting;
    rig.setWindows({meeting.window});
    ASSERT_TRUE(rig.zoom.inCallControls());

    // The call ended into a preview: only microphone and camera. The cached end no longer
    // answers, the rescan finds no call, and the cache goes with it.
    meeting.end->alive = false;
    rig.setWindows({window("Zoom Meeting", {button("Mute my audio"), button("Start video")})});
    EXPECT_EQ(rig.zoom.inCallControls(), std::nullopt);
    const int lookups = rig.lookups;
    EXPECT_EQ(rig.zoom.inCallControls(), std::nullopt);
    EXPECT_EQ(rig.lookups, lookups + 1);  // nothing cached: every call scans
}

TEST(ZoomAXController, LiveControlsAreReusedForFiveSeconds)
{
    ZoomRig rig;
    MeetingWindow meeting;
    rig.setWindows({meeting.window});
    const std::optional<Controls> first = rig.zoom.inCallControls();
    ASSERT_TRUE(first);
    EXPECT_EQ(rig.lookups, 1);

    rig.clock.advance(2);
    EXPECT_EQ(rig.zoom.inCallControls(), first);
    EXPECT_EQ(rig.lookups, 1);

    rig.clock.advance(4);  // six seconds after the scan
    const std::optional<Controls> second = rig.zoom.inCallControls();
    EXPECT_EQ(rig.lookups, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->scannedAt, rig.clock.continuous());

    // An old cache whose rescan misses the meeting buttons (Zoom rebuilding the window) is
    // kept as it was, and the next call scans again.
    rig.clock.advance(6);
    rig.setWindows({});
    EXPECT_EQ(rig.zoom.inCallControls(), second);
    EXPECT_EQ(rig.zoom.inCallControls(), second);
    EXPECT_EQ(rig.lookups, 4);
}

TEST(ZoomAXController, ACacheWhoseElementsAreGoneIsScannedAfreshAtOnce)
{
    ZoomRig rig;
    MeetingWindow before;
    rig.setWindows({before.window});
    ASSERT_TRUE(rig.zoom.inCallControls());

    // The share rebuilt the window: the old end is gone, a stop-share button appeared.
    before.end->alive = false;
    MeetingWindow after;
    const Ptr stopShare = button("Stop share");
    after.window->children.push_back(stopShare);
    rig.setWindows({after.window});
    const std::optional<Controls> controls = rig.zoom.inCallControls();
    EXPECT_EQ(rig.lookups, 2);
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->audio, after.mute);
    EXPECT_EQ(controls->stopShare, stopShare);
    // Every other control was found before the end, so the sweep stopped short of it.
    EXPECT_EQ(controls->end, nullptr);

    // A cached stop-share that still answers keeps the cache alive without an end.
    EXPECT_EQ(rig.zoom.inCallControls(), controls);
    EXPECT_EQ(rig.lookups, 2);
    // Once it is gone too, the rescan finds the end it passed over before.
    stopShare->alive = false;
    const std::optional<Controls> rescanned = rig.zoom.inCallControls();
    EXPECT_EQ(rig.lookups, 3);
    ASSERT_TRUE(rescanned);
    EXPECT_EQ(rescanned->end, after.end);
    EXPECT_EQ(rescanned->stopShare, nullptr);
}

TEST(ZoomAXController, SweepsStopAtTheirCapOnlyBeforeOpeningAnElement)
{
    // The buttons sit inside the first of the window's groups: they are read only when the
    // groups before the cap leave room to open it.
    const struct {
        int groups;
        bool found;
    } windowCases[] = {{3999, true}, {4000, false}};
    for (const auto& c : windowCases) {
        ZoomRig rig;
        std::vector<Ptr> groups{group({button("Mute my audio"), button("End")})};
        for (int i = 1; i < c.groups; ++i) groups.push_back(group());
        rig.setWindows({window("Zoom Meeting", groups)});
        EXPECT_EQ(rig.zoom.inCallControls().has_value(), c.found) << c.groups;
    }

    const struct {
        int groups;
        bool pressed;
    } confirmationCases[] = {{399, true}, {400, false}};
    for (const auto& c : confirmationCases) {
        ZoomRig rig;
        const Ptr leave = button("Leave meeting");
        std::vector<Ptr> groups{group({leave})};
        for (int i = 1; i < c.groups; ++i) groups.push_back(group());
        rig.setWindows({window("", groups)});
        EXPECT_EQ(rig.zoom.pressEndConfirmation(), c.pressed) << c.groups;
        EXPECT_EQ(leave->presses, c.pressed ? 1 : 0);
    }
}

TEST(ZoomAXController, EndConfirmationPressesTheFirstLeaveMeetingButton)
{
    ZoomRig rig;
    const Ptr wrongCase = button("leave meeting");
    const Ptr first = button("Leave meeting");
    const Ptr second = button("Leave meeting");
    rig.setWindows({window("Zoom", {wrongCase}), window("", {group({first}), group({second})})});
    EXPECT_TRUE(rig.zoom.pressEndConfirmation());
    EXPECT_EQ(std::vector<int>({wrongCase->presses, first->presses, second->presses}), std::vector<int>({0, 1, 0}));

    first->pressable = false;  // the press is refused: answered as such, no other button tried
    EXPECT_FALSE(rig.zoom.pressEndConfirmation());
    EXPECT_EQ(second->presses, 0);

    rig.setWindows({window("Zoom", {button("End")})});
    EXPECT_FALSE(rig.zoom.pressEndConfirmation());
    rig.zoom.detach();
    rig.setWindows({window("", {second})});
    EXPECT_FALSE(rig.zoom.pressEndConfirmation());
}

namespace {

// Zoom's menus: "zoom.us" › "About", "Preferences", and "Meeting" › the item that keeps the
// meeting controls on screen. Pressing the item flips its tick, as Zoom does.
Ptr addMenus(ZoomRig& rig, std::optional<QString> cmdChar, QString title)
{
    const auto item = [](QString itemTitle) {
        Ptr made = element(QStringLiteral("AXMenuItem"));
        made->title = std::move(itemTitle);
        made->pressable = true;
        return made;
    };
    Ptr alwaysShow = item(std::move(title));
    alwaysShow->menuItemCmdChar = std::move(cmdChar);
    alwaysShow->menuItemMarkChar = QString();
    alwaysShow->onPress = [](AccessibleElement& pressed) {
        pressed.menuItemMarkChar = pressed.isTicked() ? QString() : QStringLiteral("\u2713");
    };
    const Ptr app = element("AXMenuBarItem", {element("AXMenu", {item("About"), item("Preferences")})});
    const Ptr meeting = element("AXMenuBarItem", {element("AXMenu", {item("Mute audio"), alwaysShow})});
    rig.application->menuBar = element("AXMenuBar", {app, meeting});
    return alwaysShow;
}

}  // namespace

TEST(ZoomAXController, TheControlsItemIsFoundByItsKeyOrItsTitle)
{
    const struct {
        std::optional<QString> cmdChar;
        QString title;
        bool found;
    } cases[] = {
        {"\\", "Einstellungen", true},
        {std::nullopt, "Always Show Meeting Controls", true},
        {"", "always show meeting controls", true},
        {"A", "Show meeting controls", false},
        {"\\\\", "Controls", false},
    };
    for (const auto& c : cases) {
        ZoomRig rig;
        const Ptr item = addMenus(rig, c.cmdChar, c.title);
        EXPECT_EQ(rig.zoom.revealControls(), c.found) << c.title.toStdString();
        EXPECT_EQ(item->presses, c.found ? 1 : 0);
        EXPECT_EQ(rig.zoom.didReveal(), c.found);
    }
}

TEST(ZoomAXController, RevealIsTriedOnceInTenSecondsAndLeavesAUserTickAlone)
{
    ZoomRig rig;
    const Ptr item = addMenus(rig, QStringLiteral("\\"), QStringLiteral("Always Show Meeting Controls"));
    item->pressable = false;  // the first press fails
    EXPECT_FALSE(rig.zoom.revealControls());
    item->pressable = true;
    const int lookups = rig.lookups;
    rig.clock.advance(9);
    EXPECT_FALSE(rig.zoom.revealControls());
    EXPECT_EQ(rig.lookups, lookups);  // the menu was not even read
    rig.clock.advance(1);
    EXPECT_TRUE(rig.zoom.revealControls());
    EXPECT_TRUE(item->isTicked());

    // The user ticked it themselves: nothing pressed, and nothing to switch back later.
    ZoomRig ticked;
    const Ptr userItem = addMenus(ticked, QStringLiteral("\\"), QStringLiteral("Always Show Meeting Controls"));
    userItem->menuItemMarkChar = QStringLiteral("\u2713");
    EXPECT_FALSE(ticked.zoom.revealControls());
    EXPECT_FALSE(ticked.zoom.didReveal());
    ticked.zoom.detach();
    EXPECT_EQ(userItem->presses, 0);
    EXPECT_TRUE(userItem->isTicked());
}

TEST(ZoomAXController, DetachSwitchesBackOnlyWhatItSwitchedOn)
{
    ZoomRig rig;
    const Ptr item = addMenus(rig, QStringLiteral("\\"), QStringLiteral("Always Show Meeting Controls"));
    ASSERT_TRUE(rig.zoom.revealControls());
    rig.zoom.attach(43);  // a new pid keeps the duty to switch the item back
    rig.zoom.attach(42);
    rig.zoom.detach();
    EXPECT_EQ(item->presses, 2);
    EXPECT_FALSE(item->isTicked());
    EXPECT_FALSE(rig.zoom.didReveal());
    EXPECT_EQ(rig.zoom.pid(), std::nullopt);

    // Revealed, then unticked by the user: detaching presses nothing.
    ZoomRig unticked;
    const Ptr userItem = addMenus(unticked, QStringLiteral("\\"), QStringLiteral("Always Show Meeting Controls"));
    ASSERT_TRUE(unticked.zoom.revealControls());
    userItem->press();
    unticked.zoom.detach();
    EXPECT_EQ(userItem->presses, 2);
    EXPECT_FALSE(userItem->isTicked());
}

TEST(ZoomAXController, AttachingTheSamePidKeepsTheCacheAndANewOneDropsIt)
{
    ZoomRig rig;
    MeetingWindow meeting;
    rig.setWindows({meeting.window});
    addMenus(rig, QStringLiteral("\\"), QStringLiteral("Always Show Meeting Controls"));
    ASSERT_TRUE(rig.zoom.inCallControls());
    EXPECT_TRUE(rig.zoom.revealControls());
    rig.zoom.attach(42);
    ASSERT_TRUE(rig.zoom.inCallControls());
    EXPECT_FALSE(rig.zoom.revealControls());  // the attempt's time is kept too
    EXPECT_EQ(rig.lookups, 2);

    rig.zoom.attach(42 + 1);  // another Zoom process: nothing of it answers here
    EXPECT_EQ(rig.zoom.inCallControls(), std::nullopt);
    EXPECT_FALSE(rig.zoom.meetingWindowExists());
    EXPECT_FALSE(rig.zoom.revealControls());
    EXPECT_EQ(rig.lookups, 5);  // scanned afresh and the reveal tried again at once
}

TEST(ZoomAXController, RebuildingLastsSixSecondsAndDropsTheCache)
{
    ZoomRig rig;
    MeetingWindow meeting;
    rig.setWindows({meeting.window});
    ASSERT_TRUE(rig.zoom.inCallControls());
    EXPECT_FALSE(rig.zoom.isRebuilding());

    rig.zoom.markRebuilding();
    EXPECT_TRUE(rig.zoom.isRebuilding());
    ASSERT_TRUE(rig.zoom.inCallControls());
    EXPECT_EQ(rig.lookups, 2);
    rig.clock.advance(5.9);
    EXPECT_TRUE(rig.zoom.isRebuilding());
    rig.clock.advance(0.1);
    EXPECT_FALSE(rig.zoom.isRebuilding());
}

TEST(ZoomAXController, WithoutATreeNothingIsFoundAndTheLogSaysSoOnce)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QLatin1String(context.category) == QLatin1String("com.ardwent.halvern.calls")) lines << message;
        });
    ManualClock clock;
    ZoomAXController zoom(clock, ZoomAXController::unavailableTree());
    EXPECT_EQ(zoom.inCallControls(), std::nullopt);  // detached: the tree is not even asked
    zoom.attach(42);
    EXPECT_EQ(zoom.inCallControls(), std::nullopt);
    EXPECT_FALSE(zoom.meetingWindowExists());
    EXPECT_FALSE(zoom.revealControls());
    EXPECT_FALSE(zoom.pressEndConfirmation());
    zoom.detach();
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(ZoomAXController::description(nullptr), std::nullopt);
}
