// A Meet page's state report: the JSON text its state script answers, read into a call state.
#include "FuzzInput.h"

#include "calendar/unported/MeetController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<MeetController::State> state = MeetController::stateFromAnswer(fuzz::text(data, size));
    // A page that is not in a call tells nothing else.
    if (state && !state->inCall) LUMEVA_FUZZ_CHECK(*state == MeetController::State{});
    if (state && state->inCall) LUMEVA_FUZZ_CHECK(state->sharing.has_value());
    return 0;
}
