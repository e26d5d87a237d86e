#pragma once

#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/fakes/FakeActiveWindow.h"
#include "platform/fakes/FakeDesktopPermissions.h"
#include "platform/fakes/FakeHotKeyGrab.h"
#include "platform/fakes/FakeModifierKeySource.h"
#include "platform/fakes/FakeNearbyDevices.h"
#include "platform/fakes/FakeWindowCapturer.h"
#include "sensing/BluetoothBatteryReader.h"
#include "skins/BrowserServices.h"
#include "skins/unported/BrowserScripts.h"
#include "skins/fakes/FakeBrowserScriptRunner.h"

#include "ScreenshotSandbox.h"

namespace screenshots {

// Earbuds that report their charge at once.
class SampleBatteryReader final : public BluetoothBatteryReader {
public:
    void fetch(const QString&, Completion done) override { done(DeviceBatteryDetails{80, 55, 15, {}, {}}); }
};

// The desktop the tool makes up around the app, plugged into the sandbox's platform before the
// model is made. The browser skin: a browser window the tool brings to the front, browsers that
// take no scripts (as here) until the carousel's state, a bookmarks bar of the tool's own, and no
// favicon service; browsers read through their accessibility tree, pictured while in front (a
// plain fill stands for the page), and browser control granted for the state that says to
// restart. Earbuds that report their charge at once, and a phone in reach, so the ways to send
// a file to it are shown. The tray's chord and the dictation key are heard from every window, as
// in an X11 session, so their hints show.
struct MadeUpDesktop {
    explicit MadeUpDesktop(ScreenshotSandbox& sandbox);

    FakeActiveWindow frontWindow;
    FakeBrowserScriptRunner browserScripts;
    ScriptRunnerBrowser scriptedBrowser{browserScripts};
    FakeAccessibleApps browserTrees;
    FakeWindowCapturer browserPictures;
    FakeDesktopPermissions permissions;
    SampleBatteryReader batteryReader;
    FakeNearbyDevices nearby;
    FakeModifierKeySource chordKeys;
    FakeHotKeyGrab hotKeys;
};

}  // namespace screenshots
