// Photographs the island in each of its states on the real clock and checks each picture.
//
//   island_screenshots OUTPUT_PREFIX
//
// Run it on a private X display (tools/screenshots.sh does). It puts a light desk behind the
// island and drives the app's model through the states of each room in turn: the resting island,
// bare and hovered; the accessories beside the notch (the camera and the microphone in use,
// downloads, the Caps Lock and Focus flashes; their flanks must hold the accessory's colours);
// the peeks (volume, brightness, battery, devices, AirDrop, focus, media, a message, the
// calendar); Now Playing and the focus timer; the expanded card with its ⋯ button and menu and
// the home board; the calendar; messages; calls; dropped files, the tray and what lands in it;
// the update chip; uploads; dictation; coding agents; the browser skin; and the greeting,
// photographed mid-stroke. It saves the whole screen of each as OUTPUT_PREFIX-<state>.png. In
// each picture the island (the pixels darker than the desk) must be where the layout rule puts
// it: as tall as the rule says, as wide halfway down as its outline, and nothing drawn outside it
// but an open menu. Each state checks besides what it shows: the ⋯ button a faint glyph on the
// body and the open menu a dark sheet with light text just below it; a level bar lit along its
// level; both sides of a peek beside the notch and a device's level strip something; a card its
// text and colours; messages the source's green where the faces and badges are, and what they
// say; a counting chip (an agent's tokens, a meeting's lead) its width from one value to the
// next. Each state prints "ok" or "mismatch", and the program exits with 1 after any mismatch.
// LUMEVA_SCREENSHOT_STATES="browser,skin" photographs only the states whose names begin so. A
// notch from LUMEVA_SIMULATED_NOTCH ("200x32") hangs the island from it.

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/Scheduler.h"
#include "sensing/PrivacyUseMonitor.h"
#include "shell/stage/IslandPanelController.h"

#include "ScreenshotReport.h"
#include "ScreenshotSandbox.h"
#include "screenshots/IslandRoom.h"
#include "screenshots/IslandState.h"
#include "screenshots/MadeUpDesktop.h"
#include "screenshots/Photographer.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

using namespace screenshots;

namespace {

// Whether `only`, the words of LUMEVA_SCREENSHOT_STATES ("browser,skin"), asks for the state
// `name`: every state when there are none, else those whose names begin with one of them.
bool asked(const QStringList& only, const QString& name)
{
    return only.isEmpty() ||
           std::any_of(only.begin(), only.end(), [&](const QString& start) { return name.startsWith(start); });
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: island_screenshots OUTPUT_PREFIX" << Qt::endl;
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);

    ScreenshotSandbox sandbox;
    AppSettings& settings = sandbox.settings;
    // Every peek stays until it is photographed.
    settings.setSoundDuration(30);
    settings.setDisplayDuration(30);
    settings.setBatteryDuration(30);
    settings.setConnectivityDuration(30);
    settings.setActivityDuration(30);
    RealScheduler scheduler;
    MadeUpDesktop desktop(sandbox);
    AppModel model(settings, scheduler, sandbox.platform);

    QWidget desk;
    desk.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desk.setPalette(QPalette(kDesk));
    desk.setAutoFillBackground(true);
    desk.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desk.show();

    IslandPanelController island(model, scheduler);
    island.show();
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    // The camera and microphone indicator, fed by hand: its monitor runs without a desktop reader.
    model.services().privacy().start();

    // Room by room, in this order: each state starts from where the one before it left the island.
    // Every room's table is built before the first picture is taken.
    const IslandRig rig{sandbox, desktop, model, island, scheduler};
    std::vector<std::unique_ptr<IslandRoom>> rooms;
    for (const auto room : {restingStates, accessoryStates, peekStates, mediaStates, homeStates, calendarStates,
                            messageStates, callStates, trayStates, updateStates, uploadStates, dictationStates,
                            agentStates, browserStates, greetingStates})
        rooms.push_back(room(rig));
    QList<State> states;
    for (const std::unique_ptr<IslandRoom>& room : rooms) states += room->states();

    ScreenshotReport report;
    Photographer photographer(model, island, prefix, report);
    const QStringList only = qEnvironmentVariable("LUMEVA_SCREENSHOT_STATES").split(u',', Qt::SkipEmptyParts);
    for (const State& state : states) {
        if (asked(only, state.name)) photographer.take(state);
    }
    return report.exitCode();
}
