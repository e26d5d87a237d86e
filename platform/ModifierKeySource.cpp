#include "platform/ModifierKeySource.h"

#include <xkbcommon/xkbcommon-keysyms.h>

ModifierKeyRole modifierKeyRole(std::uint32_t keysym)
{
    switch (keysym) {
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return ModifierKeyRole::control;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R: return ModifierKeyRole::option;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
    case XKB_KEY_Hyper_L:
    case XKB_KEY_Hyper_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_ISO_Level5_Shift: return ModifierKeyRole::otherModifier;
    case XKB_KEY_Caps_Lock:
    case XKB_KEY_Num_Lock:
    case XKB_KEY_Scroll_Lock: return ModifierKeyRole::lock;
    default: return ModifierKeyRole::plain;
    }
}

HeldModifierKeys ModifierKeySource::held() const
{
    HeldModifierKeys held;
    for (const auto& [keycode, role] : held_) {
        held.control |= role == ModifierKeyRole::control;
        held.option |= role == ModifierKeyRole::option;
        held.other |= role == ModifierKeyRole::otherModifier;
    }
    return held;
}

void ModifierKeySource::keyPressed(std::uint32_t keycode, ModifierKeyRole role)
{
    switch (role) {
    case ModifierKeyRole::lock: return;
    case ModifierKeyRole::plain: emit interrupted(); return;
    default:
        // A second press without a release (a repeat the server did not flag) changes nothing.
        if (held_.emplace(keycode, role).second) emit changed(held());
        return;
    }
}

void ModifierKeySource::keyReleased(std::uint32_t keycode)
{
    // Keys already down when following began, and plain keys, were never counted.
    if (held_.erase(keycode)) emit changed(held());
}

void ModifierKeySource::buttonPressed(std::uint32_t button)
{
    if (button == 1 || button == 3) emit interrupted();
}
