#include "sensing/MediaKeyInterceptor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/AudioOutput.h"
#include "platform/fakes/FakeAudioOutput.h"
#include "platform/Backlight.h"
#include "platform/fakes/FakeBacklight.h"
#include "platform/MediaKeyGrab.h"
#include "platform/fakes/FakeMediaKeyGrab.h"
#include "platform/SessionEvents.h"
#include "platform/fakes/FakeSessionEvents.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Change {
    MediaKeyHUDKind kind;
    double level;
    bool atLimit;
    friend bool operator==(const Change&, const Change&) = default;
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << (c.kind == MediaKeyHUDKind::volume ? "volume " : "brightness ") << c.level << (c.atLimit ? " at limit" : "");
}

constexpr MediaKeys kVolumeKeys = MediaKey::raiseVolume | MediaKey::lowerVolume | MediaKey::mute;
constexpr MediaKeys kBrightnessKeys = MediaKey::brightnessUp | MediaKey::brightnessDown;
const Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;

class MediaKeyInterceptorTest : public ::testing::Test {
protected:
    MediaKeyInterceptorTest()
    {
        QObject::connect(&keys, &MediaKeyInterceptor::levelChanged,
                         [this](MediaKeyHUDKind kind, double level, bool atLimit) {
                             changes.push_back({kind, level, atLimit});
                         });
    }

    void sound(double volume, bool muted = false) { audio.report({true, volume, muted, QStringLiteral("Speakers")}); }
    void light(double brightness) { backlight.report(brightness); }

    VirtualScheduler scheduler;
    FakeAudioOutput audio;
    FakeBacklight backlight;
    FakeMediaKeyGrab grab;
    FakeSessionEvents session;
    MediaKeyInterceptor keys{scheduler, {&audio, &backlight, &grab, &session}};
    std::vector<Change> changes;
};

TEST_F(MediaKeyInterceptorTest, KeysStepTheLevelFromTheReportedState)
{
    struct Case {
        const char* name;
        MediaKey key;
        Qt::KeyboardModifiers modifiers;
        double before;
        Change change;
        std::optional<double> written;  // none: the level is left as it is
    };
    constexpr auto volume = MediaKeyHUDKind::volume;
    constexpr auto brightness = MediaKeyHUDKind::brightness;
    const Case cases[] = {
        {"up", MediaKey::raiseVolume, {}, 0.5, {volume, 0.5625, false}, 0.5625},
        {"down", MediaKey::lowerVolume, {}, 0.5, {volume, 0.4375, false}, 0.4375},
        {"fine up", MediaKey::raiseVolume, kShiftAlt, 0.5, {volume, 0.515625, false}, 0.515625},
        {"fine down", MediaKey::lowerVolume, kShiftAlt, 0.5, {volume, 0.484375, false}, 0.484375},
        {"shift alone", MediaKey::raiseVolume, Qt::ShiftModifier, 0.5, {volume, 0.5625, false}, 0.5625},
        {"alt alone", MediaKey::raiseVolume, Qt::AltModifier, 0.5, {volume, 0.5625, false}, 0.5625},
        {"up to the top", MediaKey::raiseVolume, {}, 0.97, {volume, 1.0, false}, 1.0},
        {"up at the top", MediaKey::raiseVolume, {}, 1.0, {volume, 1.0, true}, std::nullopt},
        {"down at the bottom", MediaKey::lowerVolume, {}, 0.0, {volume, 0.0, true}, std::nullopt},
        // A boosted output reads 1.0; raising must not write 1.0 and so lower it.
        {"up when boosted", MediaKey::raiseVolume, {}, 1.5, {volume, 1.0, true}, std::nullopt},
        {"down when boosted", MediaKey::lowerVolume, {}, 1.5, {volume, 0.9375, false}, 0.9375},
        {"brightness up", MediaKey::brightnessUp, {}, 0.5, {brightness, 0.5625, false}, 0.5625},
        {"brightness fine down", MediaKey::brightnessDown, kShiftAlt, 0.5, {brightness, 0.484375, false}, 0.484375},
        {"brightness up at the top", MediaKey::brightnessUp, {}, 1.0, {brightness, 1.0, true}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScheduler scheduler;
        FakeAudioOutput audio;
        FakeBacklight backlight;
        FakeMediaKeyGrab grab;
        MediaKeyInterceptor keys(scheduler, {&audio, &backlight, &grab, nullptr});
        std::vector<Change> seen;
        QObject::connect(&keys, &MediaKeyInterceptor::levelChanged,
                         [&](MediaKeyHUDKind kind, double level, bool atLimit) {
                             seen.push_back({kind, level, atLimit});
                         });
        audio.report({true, c.before, false, {}});
        backlight.report(c.before);
        keys.setEnabled(true);

        grab.press(c.key, c.modifiers);

        EXPECT_EQ(seen, std::vector<Change>{c.change});
        const std::vector<double>& writes = c.change.kind == volume ? audio.requestedVolumes : backlight.requested;
        EXPECT_EQ(writes, c.written ? std::vector<double>{*c.written} : std::vector<double>{});
    }
}

TEST_F(MediaKeyInterceptorTest, VolumeKeysUnmuteAndMuteTogglesWithoutReporting)
{
    sound(0.5, true);
    keys.setEnabled(true);

    grab.press(MediaKey::lowerVolume);
    EXPECT_EQ(audio.requestedMutes, std::vector<bool>{false});
    EXPECT_EQ(changes, (std::vector<Change>{{MediaKeyHUDKind::volume, 0.4375, false}}));

    sound(0.4375, false);
    grab.press(MediaKey::mute);
    sound(0.4375, true);
    grab.press(MediaKey::mute);
    EXPECT_EQ(audio.requestedMutes, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(changes.size(), 1u);  // the telemetry shows the mute flips
}

// The output reports the new level some time after it was asked for; a repeating key steps on
// from the level it asked for, and from what the output reports once another program sets it.
TEST_F(MediaKeyInterceptorTest, RepeatedKeyStepsOnBeforeTheOutputReportsBack)
{
    sound(0.5);
    keys.setEnabled(true);

    grab.press(MediaKey::raiseVolume);
    grab.press(MediaKey::raiseVolume);
    sound(0.5625);  // the first step arrives
    grab.press(MediaKey::raiseVolume);
    EXPECT_EQ(audio.requestedVolumes, (std::vector<double>{0.5625, 0.625, 0.6875}));

    sound(0.6875);  // all arrived
    sound(0.25);    // another program
    grab.press(MediaKey::raiseVolume);
    EXPECT_EQ(audio.requestedVolumes.back(), 0.3125);

    // A report of the level asked from (a mute flip, say) is stale.
    grab.press(MediaKey::raiseVolume);
    sound(0.25, true);
    grab.press(MediaKey::lowerVolume);
    EXPECT_EQ(audio.requestedVolumes.back(), 0.3125);
}

TEST_F(MediaKeyInterceptorTest, TakesOnlyTheKeysItCanServe)
{
    backlight.settable = false;
    keys.setEnabled(true);
    EXPECT_EQ(grab.held(), MediaKeys());  // no output, no backlight: all stay with the desktop
    EXPECT_FALSE(keys.isWaiting());

    sound(0.5);
    EXPECT_EQ(grab.held(), kVolumeKeys);
    light(0.5);
    EXPECT_EQ(grab.held(), kVolumeKeys);  // a backlight that cannot be set

    backlight.settable = true;
    light(0.6);
    EXPECT_EQ(grab.held(), kVolumeKeys | kBrightnessKeys);

    audio.report({});
    EXPECT_EQ(grab.held(), kBrightnessKeys);
    backlight.report(std::nullopt);
    EXPECT_EQ(grab.held(), MediaKeys());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(MediaKeyInterceptorTest, WaitsForAKeyAnotherProgramHoldsAndRetriesEveryInterval)
{
    sound(0.5);
    light(0.5);
    grab.ownedElsewhere = MediaKey::raiseVolume;
    keys.setEnabled(true);
    EXPECT_EQ(grab.held(), (kVolumeKeys | kBrightnessKeys) & ~MediaKeys(MediaKey::raiseVolume));
    EXPECT_TRUE(keys.isWaiting());

    scheduler.advance(MediaKeyInterceptor::kRetryInterval);
    EXPECT_FALSE(grab.held().testFlag(MediaKey::raiseVolume));
    grab.ownedElsewhere = {};
    scheduler.advance(MediaKeyInterceptor::kRetryInterval - 0.01);
    EXPECT_FALSE(grab.held().testFlag(MediaKey::raiseVolume));
    scheduler.advance(0.01);
    EXPECT_EQ(grab.held(), kVolumeKeys | kBrightnessKeys);
    EXPECT_FALSE(keys.isWaiting());
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // all held: no timer
}

TEST_F(MediaKeyInterceptorTest, SwitchingOnAgainRetriesAndSwitchingOffLetsAllGo)
{
    sound(0.5);
    keys.setEnabled(true);
    keys.setEnabled(true);
    EXPECT_EQ(grab.taken, 1);  // one set of grabs

    grab.ownedElsewhere = MediaKey::mute;
    grab.changeMapping();  // lets go, and mute is taken by another program meanwhile
    EXPECT_EQ(grab.held(), kVolumeKeys & ~MediaKeys(MediaKey::mute));
    grab.ownedElsewhere = {};
    keys.setEnabled(true);  // asks again at once
    EXPECT_EQ(grab.held(), kVolumeKeys);

    keys.setEnabled(false);
    EXPECT_EQ(grab.held(), MediaKeys());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    const int calls = grab.grabCalls;
    keys.setEnabled(false);
    sound(0.7);  // while off, the output's changes take nothing
    EXPECT_EQ(grab.grabCalls, calls);
    EXPECT_EQ(grab.held(), MediaKeys());
}

TEST_F(MediaKeyInterceptorTest, MappingChangesAndWakesTakeTheKeysAgain)
{
    sound(0.5);
    keys.setEnabled(true);
    grab.changeMapping();
    EXPECT_EQ(grab.held(), kVolumeKeys);

    grab.ownedElsewhere = kVolumeKeys;
    grab.changeMapping();
    EXPECT_TRUE(keys.isWaiting());
    grab.ownedElsewhere = {};
    emit session.woke();
    EXPECT_EQ(grab.held(), kVolumeKeys);
    EXPECT_FALSE(keys.isWaiting());
}

TEST_F(MediaKeyInterceptorTest, TrustedWhereKeysCanBeTaken)
{
    EXPECT_TRUE(keys.isAccessibilityTrusted());
    UnavailableMediaKeyGrab none;
    EXPECT_FALSE(MediaKeyInterceptor(scheduler, {&audio, &backlight, &none, nullptr}).isAccessibilityTrusted());
    EXPECT_FALSE(MediaKeyInterceptor(scheduler).isAccessibilityTrusted());
}

}  // namespace
