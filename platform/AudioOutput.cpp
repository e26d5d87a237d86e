#include "platform/AudioOutput.h"

// No sound server is reached yet: an output that is not there.
std::unique_ptr<AudioOutput> AudioOutput::create() { return std::make_unique<FakeAudioOutput>(); }
