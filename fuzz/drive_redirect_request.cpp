// Bytes a local program sends to the Drive sign-in's loopback listener: the bounded request
// line, then the redirect read from it for a fixed state.
#include "FuzzInput.h"

#include "tray/DriveSignIn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray received = fuzz::bytes(data, size);
    const drive::RequestLine line = drive::requestLineOf(received);
    LUMEVA_FUZZ_CHECK(line.line.size() <= drive::maxRequestLine);
    if (line.status != drive::RequestLine::Status::complete) return 0;
    const drive::Redirect redirect = drive::readRedirect(line.line, QStringLiteral("fuzz-state_0123456789abc"));
    // Nothing counts without the exact state in the line.
    if (redirect.kind != drive::Redirect::Kind::ignored) {
        LUMEVA_FUZZ_CHECK(!redirect.value.isEmpty());
        LUMEVA_FUZZ_CHECK(line.line.contains("state="));
    }
    LUMEVA_FUZZ_CHECK(!drive::redirectReply(redirect.kind).isEmpty());
    return 0;
}
