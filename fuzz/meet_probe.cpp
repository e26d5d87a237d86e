// A browser's answer to the probe of a Meet call's tab: "N|", or "T|" and the page's state report.
#include "FuzzInput.h"

#include "calendar/unported/MeetController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer = fuzz::text(data, size);
    const MeetController::Probe probe = MeetController::probeFromAnswer(answer);
    using Kind = MeetController::Probe::Kind;
    if (probe.kind == Kind::noTab) LUMEVA_FUZZ_CHECK(answer.startsWith(u"N|"));
    if (probe.kind == Kind::state) {
        LUMEVA_FUZZ_CHECK(answer.startsWith(u"T|"));
        LUMEVA_FUZZ_CHECK(MeetController::stateFromAnswer(answer.mid(2)) == probe.state);
    }
    return 0;
}
