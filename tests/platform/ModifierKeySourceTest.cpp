#include "platform/ModifierKeySource.h"
#include "platform/fakes/FakeModifierKeySource.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <vector>

namespace {

using Role = ModifierKeyRole;

TEST(ModifierKeyRole, KeysymsTakeTheirPartInTheChord)
{
    const struct {
        std::uint32_t keysym;
        Role role;
    } rows[] = {
        {XKB_KEY_Control_L, Role::control},
        {XKB_KEY_Control_R, Role::control},
        {XKB_KEY_Alt_L, Role::option},
        {XKB_KEY_Alt_R, Role::option},
        {XKB_KEY_Shift_L, Role::otherModifier},
        {XKB_KEY_Shift_R, Role::otherModifier},
        {XKB_KEY_Super_L, Role::otherModifier},
        {XKB_KEY_Super_R, Role::otherModifier},
        {XKB_KEY_Hyper_L, Role::otherModifier},
        {XKB_KEY_Hyper_R, Role::otherModifier},
        {XKB_KEY_Meta_L, Role::otherModifier},
        {XKB_KEY_Meta_R, Role::otherModifier},
        {XKB_KEY_ISO_Level3_Shift, Role::otherModifier},
        {XKB_KEY_ISO_Level5_Shift, Role::otherModifier},
        {XKB_KEY_Caps_Lock, Role::lock},
        {XKB_KEY_Num_Lock, Role::lock},
        {XKB_KEY_Scroll_Lock, Role::lock},
        {XKB_KEY_a, Role::plain},
        {XKB_KEY_space, Role::plain},
        {XKB_KEY_Escape, Role::plain},
        {XKB_KEY_F1, Role::plain},
        {XKB_KEY_XF86AudioMute, Role::plain},
        {XKB_KEY_Mode_switch, Role::plain},
        {XKB_KEY_NoSymbol, Role::plain},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(modifierKeyRole(row.keysym), row.role) << std::hex << "keysym 0x" << row.keysym;
    }
}

// The fake plays the keys through the same rules the X11 backend uses.
class HeldModifierKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&keys, &ModifierKeySource::changed,
                         [this](HeldModifierKeys held) { changes.push_back(held); });
        QObject::connect(&keys, &ModifierKeySource::interrupted, [this] { ++interruptions; });
        keys.watch();
    }

    static constexpr std::uint32_t kControlL = 37, kControlR = 105, kAltL = 64, kShiftL = 50, kCapsLock = 66,
                                   kLetter = 38;

    FakeModifierKeySource keys;
    std::vector<HeldModifierKeys> changes;
    int interruptions = 0;
};

TEST_F(HeldModifierKeysTest, EachKeyCountsUntilItsOwnRelease)
{
    keys.press(kControlL, Role::control);
    keys.press(kControlR, Role::control);
    keys.press(kControlL, Role::control);  // an unflagged repeat: no change
    keys.press(kAltL, Role::option);
    keys.release(kControlL);  // the right Control still holds
    keys.press(kShiftL, Role::otherModifier);
    keys.release(kShiftL);
    keys.release(kAltL);
    keys.release(kControlR);
    keys.release(kControlR);  // released twice, or down before watching began: nothing
    const std::vector<HeldModifierKeys> expected = {
        {true, false, false}, {true, false, false}, {true, true, false},  {true, true, false},
        {true, true, true},   {true, true, false},  {true, false, false}, {false, false, false},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(keys.held(), HeldModifierKeys{});
    EXPECT_EQ(interruptions, 0);
}

TEST_F(HeldModifierKeysTest, LocksAreIgnoredPlainKeysAndMainButtonsInterrupt)
{
    keys.press(kControlL, Role::control);
    keys.press(kCapsLock, Role::lock);
    keys.release(kCapsLock);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(interruptions, 0);

    keys.press(kLetter, Role::plain);
    EXPECT_EQ(interruptions, 1);
    keys.release(kLetter);
    EXPECT_EQ(changes.size(), 1u) << "a plain key's release changes no modifier";
    EXPECT_EQ(keys.held(), (HeldModifierKeys{true, false, false})) << "an interruption forgets no key held";

    const struct {
        std::uint32_t button;
        bool interrupts;
    } buttons[] = {{1, true}, {2, false}, {3, true}, {4, false}, {5, false}, {6, false}, {7, false}, {8, false}};
    for (const auto& row : buttons) {
        const int before = interruptions;
        keys.pressButton(row.button);
        EXPECT_EQ(interruptions - before, row.interrupts ? 1 : 0) << "button " << row.button;
    }
}

TEST_F(HeldModifierKeysTest, StoppingForgetsTheKeysHeld)
{
    keys.press(kControlL, Role::control);
    keys.unwatch();
    keys.watch();
    EXPECT_EQ(keys.held(), HeldModifierKeys{});
    keys.release(kControlL);
    EXPECT_EQ(changes.size(), 1u) << "a key pressed before watching began is not released into the count";
}

}  // namespace
