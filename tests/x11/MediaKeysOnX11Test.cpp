#include "x11/IslandOnX11.h"

#include "foundation/VirtualScheduler.h"
#include "platform/AudioOutput.h"
#include "platform/fakes/FakeAudioOutput.h"
#include "platform/Backlight.h"
#include "platform/fakes/FakeBacklight.h"
#include "platform/MediaKeyGrab.h"
#include "platform/x11/X11Connection.h"
#include "sensing/MediaKeyInterceptor.h"
#include "support/PrivatePulseAudio.h"
#include "support/XTestKeyboard.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr xcb_keysym_t kRaiseVolume = 0x1008FF13;
constexpr xcb_keysym_t kMute = 0x1008FF12;
constexpr xcb_keysym_t kBrightnessUp = 0x1008FF02;
constexpr xcb_keysym_t kShiftL = 0xffe1;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr std::uint8_t kBadAccess = 10;

// The media keys taken on the test's X server, where Qt runs: the grab on Qt's own connection,
// the fakes of the sound output and the backlight, the test's keyboard, and another program
// (a connection of the test's own) that may hold the keys first.
class MediaKeysOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IslandOnX11::xServer())
            GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
        const QByteArray display = IslandOnX11::xServer()->displayName();
        keyboard.emplace(display);
        other.emplace(display);
        ASSERT_TRUE(keyboard->isOpen() && other->isOpen());
        other->setEventHandler([this](const xcb_generic_event_t& event) {
            if ((event.response_type & ~0x80) == XCB_KEY_PRESS) ++otherPresses;
        });
        grab = MediaKeyGrab::create();
        ASSERT_TRUE(grab->isAvailable());
        audio.report({true, 0.5, false, QStringLiteral("Null output")});
        backlight.report(0.5);
        keys = std::make_unique<MediaKeyInterceptor>(
            scheduler, MediaKeyInterceptor::Devices{&audio, &backlight, grab.get(), nullptr});
        QObject::connect(keys.get(), &MediaKeyInterceptor::levelChanged,
                         [this](MediaKeyHUDKind, double level, bool) { levels.push_back(level); });
    }

    void TearDown() override
    {
        if (keys) keys->setEnabled(false);
    }

    xcb_keycode_t code(xcb_keysym_t keysym)
    {
        const std::optional<xcb_keycode_t> found = keyboard->keycode(keysym);
        EXPECT_TRUE(found) << "no key gives keysym " << std::hex << keysym;
        return found.value_or(0);
    }

    // The other program grabs `keysym` under `modifiers`; whether the server let it.
    bool otherGrabs(xcb_keysym_t keysym, std::uint16_t modifiers = XCB_MOD_MASK_ANY)
    {
        xcb_generic_error_t* error = xcb_request_check(
            other->get(), xcb_grab_key_checked(other->get(), true, other->root(), modifiers, code(keysym),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool refused = error && error->error_code == kBadAccess;
        EXPECT_TRUE(!error || refused) << "X error " << int(error->error_code);
        std::free(error);
        return !error;
    }
    void otherLetsGo(xcb_keysym_t keysym)
    {
        xcb_ungrab_key(other->get(), code(keysym), other->root(), XCB_MOD_MASK_ANY);
        other->sync();
    }

    template <typename Condition>
    [[nodiscard]] static bool arrives(Condition condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    VirtualScheduler scheduler;
    FakeAudioOutput audio;
    FakeBacklight backlight;
    std::unique_ptr<MediaKeyGrab> grab;
    std::unique_ptr<MediaKeyInterceptor> keys;
    std::optional<XTestKeyboard> keyboard;
    std::optional<X11Connection> other;
    int otherPresses = 0;
    std::vector<double> levels;
};

TEST_F(MediaKeysOnX11, KeysReachTheOutputAndTheBacklightInStepsOfTheirModifiers)
{
    keys->setEnabled(true);
    ASSERT_EQ(grab->held(), MediaKeys::fromInt(0x1f));  // all five

    ASSERT_TRUE(keyboard->tap(kRaiseVolume));
    ASSERT_TRUE(arrives([&] { return levels.size() == 1; }));
    EXPECT_EQ(audio.requestedVolumes, std::vector<double>{0.5625});
    audio.report({true, 0.5625, false, {}});

    ASSERT_TRUE(keyboard->tap(kRaiseVolume, {kShiftL, kAltL}));
    ASSERT_TRUE(arrives([&] { return levels.size() == 2; }));
    EXPECT_EQ(audio.requestedVolumes.back(), 0.578125);

    ASSERT_TRUE(keyboard->tap(kMute));
    ASSERT_TRUE(arrives([&] { return audio.requestedMutes.size() == 1; }));
    EXPECT_EQ(audio.requestedMutes, std::vector<bool>{true});

    ASSERT_TRUE(keyboard->tap(kBrightnessUp));
    ASSERT_TRUE(arrives([&] { return backlight.requested.size() == 1; }));
    EXPECT_EQ(backlight.requested, std::vector<double>{0.5625});
    EXPECT_EQ(levels.size(), 3u);  // the mute key reports nothing
    EXPECT_EQ(otherPresses, 0);
}

// A held key repeats (the server's own auto-repeat, after its delay): each repeat steps again,
// before the output has reported the last step.
TEST_F(MediaKeysOnX11, HeldKeyStepsAgainOnEachRepeat)
{
    keys->setEnabled(true);
    const xcb_keycode_t raise = code(kRaiseVolume);
    keyboard->press(raise);
    const bool repeated = arrives([&] { return levels.size() >= 3; });
    keyboard->release(raise);
    ASSERT_TRUE(repeated) << levels.size() << " steps";
    audio.requestedVolumes.resize(3);
    EXPECT_EQ(audio.requestedVolumes, (std::vector<double>{0.5625, 0.625, 0.6875}));
    EXPECT_EQ(otherPresses, 0);
}

// Held under any modifiers: with Caps Lock and Num Lock on, the key is still ours.
TEST_F(MediaKeysOnX11, SwitchedOnTwiceHoldsOneSetUnderEveryModifierAndOffLetsAllGo)
{
    keys->setEnabled(true);
    keys->setEnabled(true);
    EXPECT_FALSE(otherGrabs(kRaiseVolume, 0));
    EXPECT_FALSE(otherGrabs(kRaiseVolume, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2));
    EXPECT_FALSE(otherGrabs(kBrightnessUp, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1));

    keys->setEnabled(false);
    EXPECT_EQ(grab->held(), MediaKeys());
    for (xcb_keysym_t key : {kRaiseVolume, kMute, kBrightnessUp}) {
        EXPECT_TRUE(otherGrabs(key));
        otherLetsGo(key);
    }
}

TEST_F(MediaKeysOnX11, WaitsWhileAnotherProgramHoldsAKeyAndTakesItAtTheNextRetry)
{
    ASSERT_TRUE(otherGrabs(kRaiseVolume, 0));
    keys->setEnabled(true);
    EXPECT_FALSE(grab->held().testFlag(MediaKey::raiseVolume));
    EXPECT_TRUE(grab->held().testFlag(MediaKey::mute));  // the others are held meanwhile
    EXPECT_TRUE(keys->isWaiting());

    ASSERT_TRUE(keyboard->tap(kRaiseVolume));
    ASSERT_TRUE(arrives([&] { return otherPresses == 1; }));  // the key went to its holder
    EXPECT_TRUE(audio.requestedVolumes.empty());

    scheduler.advance(0.5);
    otherLetsGo(kRaiseVolume);
    scheduler.advance(MediaKeyInterceptor::kRetryInterval - 0.5 - 0.01);
    EXPECT_FALSE(grab->held().testFlag(MediaKey::raiseVolume));
    scheduler.advance(0.01);
    EXPECT_TRUE(grab->held().testFlag(MediaKey::raiseVolume));
    EXPECT_FALSE(keys->isWaiting());

    ASSERT_TRUE(keyboard->tap(kRaiseVolume));
    ASSERT_TRUE(arrives([&] { return levels.size() == 1; }));
    EXPECT_EQ(audio.requestedVolumes, std::vector<double>{0.5625});
}

// The key moves to another keycode: the grab follows it.
TEST_F(MediaKeysOnX11, FollowsTheKeyToItsNewKeycode)
{
    keys->setEnabled(true);
    QSignalSpy moves(grab.get(), &MediaKeyGrab::mappingChanged);
    const xcb_keycode_t spare = 250;
    xcb_keysym_t sym = kRaiseVolume;
    xcb_change_keyboard_mapping(other->get(), 1, spare, 1, &sym);
    other->flush();
    ASSERT_TRUE(arrives([&] { return moves.count() == 1; }));
    EXPECT_TRUE(grab->held().testFlag(MediaKey::raiseVolume));

    keyboard->press(spare);
    keyboard->release(spare);
    ASSERT_TRUE(arrives([&] { return levels.size() == 1; }));
    EXPECT_EQ(otherPresses, 0);

    xcb_keysym_t none = XCB_NO_SYMBOL;
    xcb_change_keyboard_mapping(other->get(), 1, spare, 1, &none);
    other->flush();
}

}  // namespace

// The whole road on a real sound server: the key, the grab, the step written to the server's
// default output, and the output reporting its new volume back.
TEST_F(MediaKeysOnX11, AVolumeKeyStepsTheSoundServersOutput)
{
    PrivatePulseAudio pulse;
    if (!pulse.isRunning()) GTEST_SKIP() << "no PulseAudio server: " << pulse.error().toStdString();
    ASSERT_TRUE(pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "40%"}));
    const std::unique_ptr<AudioOutput> output = AudioOutput::create();
    const auto volumeIs = [&](double volume) {
        return output->state().available && std::abs(output->state().volume - volume) < 0.005;
    };
    ASSERT_TRUE(arrives([&] { return volumeIs(0.40); }));

    const std::unique_ptr<MediaKeyGrab> ownGrab = MediaKeyGrab::create();
    MediaKeyInterceptor served(scheduler,
                               MediaKeyInterceptor::Devices{output.get(), &backlight, ownGrab.get(), nullptr});
    std::vector<double> reported;
    QObject::connect(&served, &MediaKeyInterceptor::levelChanged,
                     [&reported](MediaKeyHUDKind, double level, bool) { reported.push_back(level); });
    served.setEnabled(true);
    ASSERT_TRUE(keyboard->tap(kRaiseVolume));
    ASSERT_TRUE(arrives([&] { return volumeIs(0.4625); }));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported.front(), 0.4625, 0.001);
    EXPECT_TRUE(pulse.pactl({"get-sink-volume", "@DEFAULT_SINK@"}).value_or(QString()).contains(QStringLiteral("46%")));

    ASSERT_TRUE(keyboard->tap(kMute));
    ASSERT_TRUE(arrives([&] { return output->state().muted; }));
    served.setEnabled(false);
}
