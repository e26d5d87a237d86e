// The arguments of a Notify call, as any program on the session bus may send them, in GVariant's
// serialized form. The first byte chooses their type: mostly the call's own, sometimes one of
// another shape, and with 0xFF a type string of the input's own up to a NUL. Whatever comes, a
// decoded notification stays within its bounds and its desktop entry is a plain desktop id.
#include "FuzzInput.h"

#include "platform/AppIdentity.h"
#include "platform/NotifyPayload.h"

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const char* const types[] = {"(susssasa{sv}i)", "(susssasa{sv}i)", "(susssasa{ss}i)", "(susssasa{sv}is)"};
    QByteArray rest = fuzz::bytes(data + 1, size - 1);
    QByteArray type = types[data[0] % 4];
    if (data[0] == 0xFF) {
        const qsizetype end = rest.indexOf('\0');
        if (end < 0) return 0;
        type = rest.left(end);
        rest = rest.mid(end + 1);
    }
    const std::optional<PostedNotification> notification = NotifyPayload::decodeSerialized(rest, type);
    if (!notification) return 0;
    LUMEVA_FUZZ_CHECK(type == "(susssasa{sv}i)");
    LUMEVA_FUZZ_CHECK(notification->appName.size() <= NotifyPayload::maxAppName);
    LUMEVA_FUZZ_CHECK(notification->summary.size() <= NotifyPayload::maxSummary);
    LUMEVA_FUZZ_CHECK(notification->body.size() <= NotifyPayload::maxBody);
    LUMEVA_FUZZ_CHECK(notification->desktopEntry.size() <= NotifyPayload::maxDesktopEntry);
    LUMEVA_FUZZ_CHECK(notification->desktopEntry.isEmpty() ||
                      AppIdentity::isPlainDesktopId(notification->desktopEntry));
    return 0;
}
