#pragma once

#include "settings/PageLooks.h"

#include <QString>

class AppSettings;

// The System HUD, Messages & Calls and Transcribe pages.

namespace systemhud {

// The slider's bounds and step, in seconds.
inline constexpr double kMinChipDuration = 1.2;
inline constexpr double kMaxChipDuration = 8.0;
inline constexpr double kChipDurationStep = 0.1;

// The slider shows the activity chips' duration; a move makes all five durations that value
// (activity, battery, sound, display, connectivity, in that order), snapped to the step and
// held inside the bounds.
void setChipDuration(AppSettings& settings, double seconds);
// "3.8 s": always one decimal.
QString chipDurationText(double seconds);
// The notice under the first switch: the replacement is wanted but the keys can't be taken.
bool showsKeysNotice(bool replaceSystemHUD, bool keysTakeable);
StatusRowLook keysNotice();

}  // namespace systemhud

namespace messages {

// Whether the desktop's notifications are being heard, for the card under the first switch.
StatusRowLook readerRow(bool listening);

}  // namespace messages

namespace transcribe {

// A language of the picker: its name (the identifier itself when the name is unknown), and
// " — downloads on first use" after it while its model is not on this computer.
QString localeLabel(const QString& identifier, bool installed);
// The microphone row; both forms open the Permissions page.
StatusRowLook microphoneRow(bool granted);

}  // namespace transcribe
