// A record of the notification database: a property list, binary or XML, decoded into a
// captured notification.
#include "FuzzInput.h"

#include "notifications/unported/NotificationDBReader.h"
#include "notifications/NotificationSource.h"
#include "notifications/NotificationText.h"
#include "notifications/unported/PropertyList.h"

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray blob = fuzz::bytes(data, size);
    if (const std::optional<PropertyList> list = PropertyList::parseDictionary(blob)) {
        const QString text = list->root().dictionary("req").string("body", 16);
        LUMEVA_FUZZ_CHECK(text.size() <= 16);
    }
    const std::optional<CapturedBanner> banner = NotificationDBReader::decode(blob);
    if (!banner) return 0;
    LUMEVA_FUZZ_CHECK(NotificationSource::from(banner->bundleID, banner->appName).isMirrored());
    LUMEVA_FUZZ_CHECK(!banner->title.isEmpty() && !banner->body.isEmpty());
    LUMEVA_FUZZ_CHECK(banner->title.size() <= NotificationText::maxTitleLength);
    LUMEVA_FUZZ_CHECK(banner->body.size() <= NotificationText::maxBodyLength);
    LUMEVA_FUZZ_CHECK(banner->title == NotificationText::sanitize(banner->title).trimmed());
    LUMEVA_FUZZ_CHECK(banner->body == NotificationText::sanitize(banner->body).trimmed());
    return 0;
}
