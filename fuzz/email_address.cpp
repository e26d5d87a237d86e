// The address typed on the welcome step: an accepted one is short, plain ASCII and sends as
// its trimmed, lower-cased self.
#include "FuzzInput.h"

#include "onboarding/EmailSignup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    if (!EmailSignup::isValidAddress(text)) return 0;
    const QString address = EmailSignup::normalised(text);
    LUMEVA_FUZZ_CHECK(address.size() <= 254);
    LUMEVA_FUZZ_CHECK(address.count(QLatin1Char('@')) == 1);
    LUMEVA_FUZZ_CHECK(!address.contains(QLatin1String("..")) && !address.contains(QLatin1Char(' ')));
    for (QChar c : address) LUMEVA_FUZZ_CHECK(c.unicode() < 128);
    LUMEVA_FUZZ_CHECK(EmailSignup::isValidAddress(address));
    return 0;
}
