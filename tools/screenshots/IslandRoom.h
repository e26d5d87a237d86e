#pragma once

#include "calendar/CalendarService.h"
#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/Scheduler.h"
#include "shell/island/IslandPanel.h"
#include "shell/stage/IslandPanelController.h"

#include "IslandState.h"
#include "MadeUpDesktop.h"
#include "ScreenshotSandbox.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace screenshots {

// What the rooms drive and look at: the throw-away settings and folder, the made-up desktop,
// the app's model and the island on the screen, and the clock.
struct IslandRig {
    ScreenshotSandbox& sandbox;
    MadeUpDesktop& desktop;
    AppModel& model;
    IslandPanelController& island;
    Scheduler& scheduler;
};

// A room of the island's states: a table of them, each with what it does, the presentation it
// leads to and what its picture must show. A state starts from where the one before it left the
// island, so the rooms are photographed in the order main() lists them, and each room's states
// in its own order. The steps and checks more than one room takes are here; the rest belong to
// their room. A room lives as long as its states are photographed: they call back into it.
class IslandRoom {
public:
    explicit IslandRoom(const IslandRig& rig);
    virtual ~IslandRoom() = default;
    IslandRoom(const IslandRoom&) = delete;
    IslandRoom& operator=(const IslandRoom&) = delete;

    // The room's table, built once before anything is photographed.
    virtual QList<State> states() = 0;

protected:
    void pointAtIsland() const;
    // The pointer leaving ends a peek soon after: it is away before anything is shown.
    void pointAway() const;
    // The resting island's accessory: both flanks beside the notch, and in them at least a
    // glyph's worth of pixels in each of `colours` (the accessory's own colours).
    ContentCheck accessoryShows(QList<QColor> colours) const;
    // A card in its own colours: its text is there, and at least `atLeast` pixels of each of
    // `colours` (a glyph's worth by default).
    ContentCheck cardShowsColours(QList<QColor> colours, int atLeast = 10) const;
    // The card's key texts are what its widgets tell assistive technology.
    ContentCheck namesShow(QStringList texts) const;
    // A day of the calendar: a meeting with a link `meetingIn` seconds away, then `others` events
    // through the day and tomorrow, every second one with a link.
    QList<CalendarEventItem> calendarDay(int meetingIn, int others) const;
    // No agent, timer or upload left by an earlier state, and the island closed.
    void resetAgents() const;

    const QTemporaryDir& dir;
    AppSettings& settings;
    FakeActiveWindow& frontWindow;
    FakeBrowserScriptRunner& browserScripts;
    FakeAccessibleApps& browserTrees;
    FakeWindowCapturer& browserPictures;
    FakeDesktopPermissions& permissions;
    FakeNearbyDevices& nearby;
    AppModel& model;
    IslandPanelController& island;
    Scheduler& scheduler;
    const QPoint away;

    // A card: its text is there.
    const ContentCheck cardShows;
};

// The rooms, each in a file of its own, in the order they are photographed.

// The resting island, bare (asking compositors for no shadow) and hovered.
std::unique_ptr<IslandRoom> restingStates(const IslandRig& rig);
// The accessories beside the notch: the camera and the microphone in use, one and two
// downloads, the Caps Lock and Focus flashes.
std::unique_ptr<IslandRoom> accessoryStates(const IslandRig& rig);
// The peeks: volume, brightness, battery, devices, AirDrop, focus, media, a message, the
// calendar and a plain one.
std::unique_ptr<IslandRoom> peekStates(const IslandRig& rig);
// Now Playing, with and without a player, and the focus timer.
std::unique_ptr<IslandRoom> mediaStates(const IslandRig& rig);
// The expanded card with its ⋯ button and menu, and the home board.
std::unique_ptr<IslandRoom> homeStates(const IslandRig& rig);
// The calendar card: asking for access, empty, counting down, joining, scrolling.
std::unique_ptr<IslandRoom> calendarStates(const IslandRig& rig);
// Messages beside the notch, their peek, their list with a reply, and the empty list.
std::unique_ptr<IslandRoom> messageStates(const IslandRig& rig);
// Calls in Zoom and Meet, beside the notch, and an incoming call.
std::unique_ptr<IslandRoom> callStates(const IslandRig& rig);
// Files dropped and sent, the tray, and what flashes as it lands there.
std::unique_ptr<IslandRoom> trayStates(const IslandRig& rig);
// An offered update beside the notch.
std::unique_ptr<IslandRoom> updateStates(const IslandRig& rig);
// Drive link sharing: the upload card's phases, then the ring beside the notch.
std::unique_ptr<IslandRoom> uploadStates(const IslandRig& rig);
// Dictation: the compact microphone and waveform, then the panel in each of its states.
std::unique_ptr<IslandRoom> dictationStates(const IslandRig& rig);
// Coding agents: their chips, a meeting's counting chip, and their panels.
std::unique_ptr<IslandRoom> agentStates(const IslandRig& rig);
// The browser skin, compact and expanded, its tab carousel, and a skin without its app.
std::unique_ptr<IslandRoom> browserStates(const IslandRig& rig);
// The greeting writes "hello" below the notch: photographed mid-stroke.
std::unique_ptr<IslandRoom> greetingStates(const IslandRig& rig);

}  // namespace screenshots
