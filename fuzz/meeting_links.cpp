// Links found in an invitation's text: each is a parsed URL with a scheme, and the meeting
// link chosen from them is always one the allow-list opens.
#include "FuzzInput.h"

#include "calendar/MeetingLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::silenceQtMessages();
    const QStringList parts = fuzz::text(data, size).split(u'\x1f');
    for (const QUrl& url : findLinks(parts.join(u'\n'))) LUMEVA_FUZZ_CHECK(url.isValid() && !url.scheme().isEmpty());
    const std::optional<QUrl> link = meetingLinkOf(parts.value(0), parts.value(1), parts.mid(2).join(u'\n'));
    if (link) LUMEVA_FUZZ_CHECK(isOpenableMeetingLink(*link));
    return 0;
}
