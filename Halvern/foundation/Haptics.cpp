#include "foundation/Haptics.h"

#include "foundation/AppSettings.h"

namespace Haptics {
namespace {

const AppSettings* gSettings = nullptr;
HapticPerformer* gPerformer = nullptr;

void perform(HapticPerformer::Pattern pattern)
{
    if (gSettings && gPerformer && gSettings->hapticFeedback()) gPerformer->perform(pattern);
}

}  // namespace

void tick() { perform(HapticPerformer::Pattern::alignment); }
void tap() { perform(HapticPerformer::Pattern::generic); }
void detent() { perform(HapticPerformer::Pattern::levelChange); }

void install(const AppSettings* settings, HapticPerformer* performer)
{
    gSettings = settings;
    gPerformer = performer;
}

bool available() { return gPerformer != nullptr; }

}  // namespace Haptics
