#pragma once

class AppSettings;

// Whatever performs haptic patterns. Desktop Linux has no haptic device, so the app runs
// with none; tests install a recorder.
class HapticPerformer {
public:
    enum class Pattern { alignment, generic, levelChange };
    virtual ~HapticPerformer() = default;
    virtual void perform(Pattern pattern) = 0;
};

// The island's haptic feedback, silent while the haptic-feedback setting is off.
namespace Haptics {

// Buttons, selections, every opening of the expanded island and every new peek.
void tick();
// The pointer entering the island, and the Caps Lock, Focus and tray-capture flashes.
void tap();
// Scrubbing controls that step through values.
void detent();

// Where the feedback goes and which settings gate it; both may be null (no feedback).
void install(const AppSettings* settings, HapticPerformer* performer);
// Whether anything performs the feedback; not on a desktop without a haptic device.
bool available();

}  // namespace Haptics
