// The answer of a browser's tab-list script, as the runner hands it back: any text. A state
// must hold one tab per title, numbered from 1, at most one of them active, and its URL and
// domain must come from that tab.
#include "FuzzInput.h"

#include "skins/unported/BrowserScripts.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer = fuzz::text(data, size);
    const std::optional<BrowserState> state = BrowserController::parseTabList(answer);
    if (!state) return 0;
    LUMEVA_FUZZ_CHECK(!state->tabs.isEmpty());
    int active = 0;
    for (qsizetype i = 0; i < state->tabs.size(); ++i) {
        const BrowserTab& tab = state->tabs[i];
        LUMEVA_FUZZ_CHECK(tab.id == i + 1 || i + 1 > std::numeric_limits<int>::max());
        LUMEVA_FUZZ_CHECK(!tab.title.isEmpty());
        LUMEVA_FUZZ_CHECK(!tab.url || !tab.url->isEmpty());
        if (tab.isActive) {
            ++active;
            LUMEVA_FUZZ_CHECK(state->url == tab.url);
        }
    }
    LUMEVA_FUZZ_CHECK(active <= 1);
    LUMEVA_FUZZ_CHECK(active == 1 || !state->url);
    LUMEVA_FUZZ_CHECK(!state->domain || state->url);
    if (state->domain) LUMEVA_FUZZ_CHECK(!state->domain->isEmpty() && !state->domain->startsWith("www."));
    return 0;
}
