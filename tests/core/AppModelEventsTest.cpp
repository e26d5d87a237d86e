#include "support/AppModelHarness.h"

#include "media/MediaRemoteService.h"
#include "sensing/DeviceConnectionSnapshot.h"
#include "sensing/HotKeyService.h"
#include "sensing/SystemTelemetryEvent.h"
#include "sensing/SystemTelemetryService.h"
#include "updates/UpdateService.h"

#include <gtest/gtest.h>

using A = island::IslandActivity;
using P = island::IslandPresentation;
using C = CompactAccessory;
using Cue = SoundEffects::Cue;

namespace {

DeviceConnectionSnapshot headphones(bool connected) { return {"Studio Buds", connected, "headphones"}; }

AudioSnapshot speakers(double level, bool muted = false) { return {level, muted, "Speakers"}; }

}  // namespace

TEST(AppModelEvents, VolumeKeys)
{
    struct Row {
        const char* name;
        double level;
        bool atLimit;
        bool audioEnabled;
        bool cue;
        const char* title;
        const char* symbol;
    };
    const Row rows[] = {
        {"muted", 0, false, true, false, "Muted", "speaker.slash.fill"},
        {"half", 0.5, false, true, true, "Sound", "speaker.wave.2.fill"},
        {"full", 1, true, true, true, "Sound", "speaker.wave.2.fill"},
        {"display off", 0.5, false, false, false, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppModelHarness h;
        h.settings.setAudioEnabled(row.audioEnabled);
        h.model.services().systemTelemetry().setAudio(speakers(0.3));
        h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, row.level, row.atLimit);
        EXPECT_EQ(h.sounds.played, row.cue ? std::vector<Cue>{Cue::volume} : std::vector<Cue>{});
        if (!row.title) {
            EXPECT_FALSE(h.model.transientActivity());
            continue;
        }
        const TransientActivity& peek = *h.model.transientActivity();
        EXPECT_EQ(peek.title, row.title);
        EXPECT_EQ(peek.symbol, row.symbol);
        EXPECT_EQ(peek.subtitle, "Speakers");
        EXPECT_EQ(peek.value, row.level);
        EXPECT_EQ(peek.atLimit, row.atLimit);
    }
}

// An input device plugged in after start reaches the island as a connection peek; the one
// present at start does not.
TEST(AppModelEvents, AttachedInputDevicePeeksAsAConnection)
{
    AppModelHarness h;
    const InputDeviceRecord mouse{.syspath = "/sys/devices/usb1/1-2/input/input12",
                                  .properties = {{"ID_INPUT_MOUSE", "1"}},
                                  .attributes = {{"name", "Optical Mouse"}, {"id/bustype", "0003"}}};
    const InputDeviceRecord pad{.syspath = "/sys/devices/usb1/1-3/input/input13",
                                .properties = {{"ID_INPUT_JOYSTICK", "1"}},
                                .attributes = {{"name", "Wireless Pad"}, {"id/bustype", "0005"}}};
    h.inputDevices.present = {mouse};
    h.model.start();
    ASSERT_TRUE(h.inputDevices.running);
    h.advance(1);
    EXPECT_FALSE(h.model.transientActivity());

    h.inputDevices.attach(pad);
    ASSERT_EQ(h.model.presentation(), P::peek(A::connectivity));
    EXPECT_EQ(h.model.transientActivity()->title, "Wireless Pad");
    EXPECT_EQ(h.model.transientActivity()->subtitle, "Connected");
    EXPECT_EQ(h.model.transientActivity()->symbol, "gamecontroller.fill");

    h.settings.setConnectivityEnabled(false);
    EXPECT_FALSE(h.inputDevices.running);
}

// A key taken from the desktop steps the output and shows the volume peek at the new level.
TEST(AppModelEvents, PressedVolumeKeyStepsTheOutputAndPeeks)
{
    AppModelHarness h;
    h.settings.setReplaceSystemHUD(true);
    h.audio.report({true, 0.5, false, QStringLiteral("Speakers")});
    h.model.start();
    h.model.services().systemTelemetry().setAudio(speakers(0.5));
    ASSERT_TRUE(h.mediaKeyGrab.held().testFlag(MediaKey::raiseVolume));

    h.mediaKeyGrab.press(MediaKey::raiseVolume);
    EXPECT_EQ(h.audio.requestedVolumes, std::vector<double>{0.5625});
    ASSERT_TRUE(h.model.transientActivity());
    EXPECT_EQ(h.model.transientActivity()->value, 0.5625);
    EXPECT_EQ(h.sounds.played, std::vector<Cue>{Cue::volume});
    h.model.stop();
    EXPECT_EQ(h.mediaKeyGrab.held(), MediaKeys());
}

TEST(AppModelEvents, VolumeKeyWhilePinnedSoundsButShowsNothing)
{
    AppModelHarness h;
    h.model.select(A::home);
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false);
    EXPECT_EQ(h.sounds.played, std::vector<Cue>{Cue::volume});
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));

    h.settings.setSoundEffectsEnabled(false);
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.6, false);
    EXPECT_EQ(h.sounds.played.size(), 1u);
}

TEST(AppModelEvents, TelemetryBecomesPeeks)
{
    AppModelHarness h;
    h.model.handleSystemEvent(SystemTelemetryEvent::ofPower(BatterySnapshot{0.87, true, true, std::nullopt}));
    EXPECT_EQ(h.model.transientActivity()->title, "Power connected");
    EXPECT_EQ(h.model.transientActivity()->subtitle, "87% · charging");
    EXPECT_EQ(h.model.transientActivity()->symbol, "bolt.fill");
    h.advance(4.9);
    EXPECT_EQ(h.model.presentation(), P::peek(A::battery)) << "battery peeks stay 5 s";
    h.advance(0.2);
    EXPECT_EQ(h.model.presentation(), P::compact());

    h.model.handleSystemEvent(SystemTelemetryEvent::ofAudio(speakers(0.2, true)));
    EXPECT_EQ(h.model.transientActivity()->title, "Muted") << "the mute flag, not the level";
    EXPECT_EQ(h.model.transientActivity()->value, 0.0) << "a muted output's bar is unlit";
    h.model.handleSystemEvent(SystemTelemetryEvent::ofBrightness(0.4));
    EXPECT_EQ(h.model.presentation(), P::peek(A::brightness));

    h.advance(10);
    h.model.handleSystemEvent(SystemTelemetryEvent::ofLocked());
    h.model.handleSystemEvent(SystemTelemetryEvent::ofUnlocked());
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.isScreenLocked());
}

// The desktop's own changes, from the layers the app is given to the island's peeks.
TEST(AppModelEvents, DesktopChangesReachTheIslandAfterTheSilentPeriod)
{
    AppModelHarness h;
    h.audio.report({true, 0.5, false, "Speakers"});
    h.backlight.report(0.5);
    h.power.report({true, 0.8, false, false, std::nullopt});
    h.model.start();
    h.audio.report({true, 0.3, false, "Speakers"});
    EXPECT_FALSE(h.model.transientActivity()) << "just started: silent";

    h.advance(SystemTelemetryService::kSilentPeriod);
    h.audio.report({true, 0.4, false, "Speakers"});
    ASSERT_TRUE(h.model.transientActivity());
    EXPECT_EQ(h.model.presentation(), P::peek(A::volume));
    EXPECT_EQ(h.model.transientActivity()->value, 0.4);

    h.advance(10);
    h.power.report({true, 0.8, true, true, std::nullopt});
    EXPECT_EQ(h.model.transientActivity()->title, "Power connected");
    h.advance(10);
    h.backlight.report(0.9);
    EXPECT_EQ(h.model.presentation(), P::peek(A::brightness));
    h.model.stop();
}

TEST(AppModelEvents, TrackChangesPeekOnlyWhenPlayingAndAllowed)
{
    MediaState state;
    state.title = "";
    state.artist = "Artist";
    state.duration = 200;
    state.elapsed = 50;
    state.playbackRate = 1;

    AppModelHarness h;
    state.updatedAt = h.scheduler.clock().wallNow();
    h.model.handleMediaChange({state, true});
    ASSERT_EQ(h.model.presentation(), P::peek(A::media));
    EXPECT_EQ(h.model.transientActivity()->title, "Now Playing");
    EXPECT_EQ(h.model.transientActivity()->value, 0.25);

    AppModelHarness overVolume;
    overVolume.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false);
    overVolume.model.handleMediaChange({state, true});
    EXPECT_EQ(overVolume.model.presentation(), P::peek(A::volume));

    AppModelHarness paused;
    state.playbackRate = 0;
    paused.model.handleMediaChange({state, true});
    state.playbackRate = 1;
    paused.model.handleMediaChange({state, false});
    EXPECT_FALSE(paused.model.transientActivity());
}

TEST(AppModelEvents, DeviceConnectionIsForcedAndShieldsAudio)
{
    AppModelHarness h;
    h.model.presentTransient(
        {.kind = A::notification, .title = "Ann", .subtitle = "hi", .symbol = "message", .duration = 5});
    h.model.handleDeviceConnection(headphones(true));
    ASSERT_EQ(h.model.presentation(), P::peek(A::connectivity));
    EXPECT_EQ(h.model.transientActivity()->subtitle, "Connected");
    EXPECT_EQ(h.model.transientActivity()->deviceConnected, true);
    EXPECT_EQ(h.sounds.played, std::vector<Cue>{Cue::deviceConnect});

    h.advance(4.2);  // within 3.8 + 0.5 s
    h.model.handleSystemEvent(SystemTelemetryEvent::ofAudio(speakers(0.4)));
    EXPECT_NE(h.model.presentation(), P::peek(A::volume));
    h.advance(0.2);
    h.model.handleSystemEvent(SystemTelemetryEvent::ofAudio(speakers(0.4)));
    EXPECT_EQ(h.model.presentation(), P::peek(A::volume));
}

TEST(AppModelEvents, DeviceBatteryFetchRetriesOnceThenCancelsOnTheNextEvent)
{
    AppModelHarness h;
    DeviceBatteryDetails buds;
    buds.left = 80;
    buds.right = 60;
    h.batteryReader.answers = {std::nullopt, buds};

    h.model.handleDeviceConnection(headphones(true));
    h.advance(0.99);
    EXPECT_TRUE(h.batteryReader.askedAt.empty());
    h.advance(0.02);
    ASSERT_EQ(h.batteryReader.askedAt.size(), 1u);
    EXPECT_FALSE(h.model.connectedDeviceBattery());
    h.advance(2.4);
    EXPECT_EQ(h.batteryReader.askedAt.size(), 1u);
    h.advance(0.2);
    ASSERT_EQ(h.batteryReader.askedAt.size(), 2u);
    EXPECT_NEAR(h.batteryReader.askedAt[1] - h.start, 3.5, 1e-9);
    EXPECT_EQ(h.model.connectedDeviceBattery(), buds);
    EXPECT_EQ(h.model.islandExtraHeight(), 32);
    EXPECT_EQ(h.batteryReader.askedFor[1], "Studio Buds");

    // A disconnection during the wait cancels the pending fetch.
    AppModelHarness d;
    d.batteryReader.answers = {buds};
    d.model.handleDeviceConnection(headphones(true));
    d.advance(0.5);
    d.model.handleDeviceConnection(headphones(false));
    d.advance(10);
    EXPECT_TRUE(d.batteryReader.askedAt.empty());
    EXPECT_FALSE(d.model.connectedDeviceBattery());
    EXPECT_EQ(d.model.transientActivity()->subtitle, "Disconnected");
}

// A device's product comes with it (its Modalias), its charge a little later: the product is
// kept and shown, and the charge is asked for again.
TEST(AppModelEvents, AProductWithoutAChargeIsKeptAndTheChargeAskedForAgain)
{
    AppModelHarness h;
    DeviceBatteryDetails product;
    product.productID = 0x200E;
    DeviceBatteryDetails charged = product;
    charged.single = 70;
    h.batteryReader.answers = {product, charged};
    h.model.handleDeviceConnection(headphones(true));
    h.advance(1.01);
    EXPECT_EQ(h.model.connectedDeviceBattery(), product);
    h.advance(2.6);
    ASSERT_EQ(h.batteryReader.askedAt.size(), 2u);
    EXPECT_EQ(h.model.connectedDeviceBattery(), charged);
}

TEST(AppModelEvents, AnswerOfACancelledFetchIsDropped)
{
    AppModelHarness h;
    DeviceBatteryDetails buds;
    buds.single = 50;
    h.batteryReader.answers = {buds};
    h.model.handleDeviceConnection(headphones(true));
    h.scheduler.advance(1.0);  // asks; the answer is due on the next turn
    ASSERT_EQ(h.batteryReader.askedAt.size(), 1u);
    h.model.handleDeviceConnection(headphones(false));
    h.scheduler.runPending();
    EXPECT_FALSE(h.model.connectedDeviceBattery());
}

TEST(AppModelEvents, LockPinsThePlayerAndUnlockCloses)
{
    AppModelHarness h;
    MediaState state;
    state.playbackRate = 1;
    state.duration = 10;
    h.model.services().media().setState(state);

    h.model.setScreenLocked(true);
    EXPECT_TRUE(h.model.isScreenLocked());
    EXPECT_TRUE(h.model.isPinnedOpen());
    EXPECT_EQ(h.model.presentation(), P::expanded(A::media));
    EXPECT_EQ(h.model.compactAccessory(), C::locked);
    EXPECT_EQ(h.haptics.ticks(), 0);

    h.model.setScreenLocked(false);
    EXPECT_FALSE(h.model.isPinnedOpen());
    EXPECT_EQ(h.model.presentation(), P::compact());

    AppModelHarness off;
    off.settings.setLockScreenEnabled(false);
    off.model.setScreenLocked(true);
    EXPECT_FALSE(off.model.isScreenLocked()) << "the lock-screen feature is off";
}

// ---- Flashes ------------------------------------------------------------------------

TEST(AppModelFlashes, CapsLockWaitsWhileExpandedThenShowsFor1_6s)
{
    AppModelHarness h;
    h.model.select(A::home);
    h.model.flashCapsLock(true);
    EXPECT_EQ(h.haptics.taps(), 1);
    h.advance(3);
    EXPECT_EQ(h.model.flashes().capsLock(), true) << "unseen while covered";

    h.model.closeExpanded();
    h.scheduler.runPending();
    EXPECT_EQ(h.model.compactAccessory(), C::capsLock);
    h.advance(1.59);
    EXPECT_EQ(h.model.flashes().capsLock(), true);
    h.advance(0.02);
    EXPECT_EQ(h.model.flashes().capsLock(), std::nullopt);
    EXPECT_EQ(h.model.compactAccessory(), C::none);
}

TEST(AppModelFlashes, UnseenFlashIsDroppedAfter8s)
{
    AppModelHarness h;
    h.model.select(A::home);
    h.model.flashCapsLock(false);
    for (int second = 0; second < 9; ++second) {
        h.advance(1);
        h.model.refreshCompactAccessory();  // the one-second tick
    }
    h.scheduler.runPending();
    EXPECT_EQ(h.model.flashes().capsLock(), std::nullopt);
}

TEST(AppModelFlashes, RaisingAgainRestartsTheVisibleTime)
{
    AppModelHarness h;
    h.model.flashCapsLock(true);
    h.advance(1.0);
    h.model.flashCapsLock(false);
    h.advance(1.5);
    EXPECT_EQ(h.model.flashes().capsLock(), false) << "the first timer was cancelled";
    h.advance(0.2);
    EXPECT_EQ(h.model.flashes().capsLock(), std::nullopt);
}

TEST(AppModelFlashes, TrayCaptureTakesTheSlotAndOpensTheQuickRevealWindow)
{
    AppModelHarness h;
    h.settings.setCaptureSoundEnabled(true);
    h.model.flashCapsLock(true);
    h.advance(0.5);
    TrayItem item;
    item.id = QUuid::createUuid();
    h.model.flashTrayCapture(item);
    EXPECT_EQ(h.model.compactAccessory(), C::tray);
    EXPECT_EQ(h.sounds.played, std::vector<Cue>{Cue::trayCapture});
    EXPECT_EQ(h.model.flashes().captureWindowItemID(), item.id);
    h.advance(1.2);
    EXPECT_EQ(h.model.flashes().capsLock(), std::nullopt) << "its own timer ran meanwhile";
    EXPECT_EQ(h.model.compactAccessory(), C::tray);
    h.advance(1.0);
    EXPECT_FALSE(h.model.flashes().trayItem());
    EXPECT_TRUE(h.model.flashes().isInCaptureWindow());
    h.advance(17.7);  // 19.9 s after the capture
    EXPECT_TRUE(h.model.flashes().isInCaptureWindow());
    h.advance(0.2);
    EXPECT_FALSE(h.model.flashes().isInCaptureWindow());

    AppModelHarness silent;
    silent.settings.setCaptureSoundEnabled(true);
    silent.settings.setSoundEffectsEnabled(false);
    silent.model.flashTrayCapture(TrayItem{});
    EXPECT_TRUE(silent.sounds.played.empty());
}

TEST(AppModelFlashes, HiddenUpdateFlashIsDroppedWithoutMarkingTheChip)
{
    AppModelHarness h;
    h.model.services().updates().setAvailable(availableVersion("2.0"));
    h.model.services().inbox().insert(IslandNotification{});
    h.model.flashUpdate("2.0");
    EXPECT_EQ(h.model.compactAccessory(), C::notifications);
    for (int second = 0; second < 9; ++second) {
        h.advance(1);
        h.model.refreshCompactAccessory();
    }
    h.scheduler.runPending();
    EXPECT_FALSE(h.model.flashes().update());
    EXPECT_TRUE(h.model.services().updates().shouldShowChip());

    AppModelHarness seen;
    seen.model.services().updates().setAvailable(availableVersion("2.0"));
    seen.model.flashUpdate("2.0");
    seen.advance(6.1);
    EXPECT_FALSE(seen.model.flashes().update());
    EXPECT_FALSE(seen.model.services().updates().shouldShowChip()) << "a flash that was seen marks the chip";
}

TEST(AppModelFlashes, DisabledFlashesRaiseNothing)
{
    AppModelHarness h;
    h.settings.setCapsLockEnabled(false);
    h.settings.setFocusConfirmEnabled(false);
    h.model.flashCapsLock(true);
    h.model.flashDND(true);
    EXPECT_FALSE(h.model.flashes().capsLock());
    EXPECT_FALSE(h.model.flashes().dnd());
    EXPECT_EQ(h.haptics.taps(), 0);
}

// The keyboard's Caps Lock flashes the island; the hot key is held while the app runs.
TEST(AppModelEvents, CapsLockFlashesAndTheHotKeyIsHeldWhileRunning)
{
    AppModelHarness h;
    h.model.start();
    h.scheduler.runPending();
    ASSERT_TRUE(h.capsLock.watching);
    EXPECT_EQ(h.hotKeyGrab.held, std::set<int>{HotKeyService::kTranscribeId});
    h.capsLock.set(true);
    EXPECT_EQ(h.model.flashes().capsLock(), true);
    EXPECT_EQ(h.haptics.taps(), 1);

    h.model.stop();
    EXPECT_FALSE(h.capsLock.watching);
    EXPECT_TRUE(h.hotKeyGrab.held.empty());
}

// Do Not Disturb switched on the desktop flashes the island; the state found at start does not,
// and the switch is let go with the setting.
TEST(AppModelEvents, DoNotDisturbFlashesOnChangesAfterTheStateAtStart)
{
    AppModelHarness h;
    h.doNotDisturb.set(true);
    h.model.start();
    h.scheduler.runPending();
    ASSERT_TRUE(h.doNotDisturb.watching);
    EXPECT_EQ(h.model.flashes().dnd(), std::nullopt);

    h.doNotDisturb.set(false);
    EXPECT_EQ(h.model.flashes().dnd(), false);

    h.settings.setFocusConfirmEnabled(false);
    h.scheduler.runPending();
    EXPECT_FALSE(h.doNotDisturb.watching);
    h.model.stop();
}

// A Bluetooth accessory connecting gives the device peek and its battery read; the devices are
// followed while connectivity is on.
TEST(AppModelEvents, BluetoothAccessoriesAreFollowedWhileConnectivityIsOn)
{
    AppModelHarness h;
    h.model.start();
    h.scheduler.runPending();
    ASSERT_TRUE(h.bluetoothDevices.watching);

    h.bluetoothDevices.report({"/org/bluez/hci0/dev_1", "Kitchen Speaker", true, 90});
    EXPECT_FALSE(h.model.transientActivity()) << "an accessory not recognised is no news";
    h.bluetoothDevices.report({"/org/bluez/hci0/dev_2", "AirPods Pro", true, 80});
    ASSERT_EQ(h.model.presentation(), P::peek(A::connectivity));
    EXPECT_EQ(h.model.transientActivity()->title, "AirPods Pro");
    EXPECT_EQ(h.model.transientActivity()->subtitle, "Connected");
    EXPECT_EQ(h.model.transientActivity()->symbol, "airpods.pro");

    h.settings.setConnectivityEnabled(false);
    EXPECT_FALSE(h.bluetoothDevices.watching);
    h.settings.setConnectivityEnabled(true);
    EXPECT_TRUE(h.bluetoothDevices.watching);
    h.model.stop();
    EXPECT_FALSE(h.bluetoothDevices.watching);
}
