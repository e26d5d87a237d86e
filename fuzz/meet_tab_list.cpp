// A browser's list of Meet tabs: lines of a link, a TAB and the tab's title.
#include "FuzzInput.h"

#include "calendar/unported/MeetController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer = fuzz::text(data, size);
    const QString browser = QStringLiteral("com.google.Chrome");
    const std::optional<MeetController::CallTab> tab = MeetController::callTabFromList(browser, answer);
    if (tab) {
        LUMEVA_FUZZ_CHECK(tab->bundleID == browser);
        LUMEVA_FUZZ_CHECK(MeetController::isCallURL(tab->url));
        LUMEVA_FUZZ_CHECK(!tab->url.contains(u'\n') && !tab->url.contains(u'\t'));
        LUMEVA_FUZZ_CHECK(!tab->title.contains(u'\n') && !tab->title.contains(u'\t'));
        // A call link's code is a meeting code found in the link.
        const std::optional<QString> code = MeetController::callCode(tab->url);
        LUMEVA_FUZZ_CHECK(code && !code->isEmpty());
    }
    LUMEVA_FUZZ_CHECK(MeetController::firstCall({{browser, answer}}) == tab);
    return 0;
}
