#include "skins/TabAddresses.h"

#include <algorithm>

void TabAddresses::fill(BrowserState& state)
{
    Window window{state.windowKey, {}};
    const auto found =
        std::find_if(windows_.begin(), windows_.end(), [&](const Window& each) { return each.key == state.windowKey; });
    if (found != windows_.end()) {
        window.tabs = std::move(found->tabs);
        windows_.erase(found);
    }
    BrowserController::rememberAddresses(state, window.tabs);
    if (window.tabs.isEmpty()) return;
    windows_.append(std::move(window));
    if (windows_.size() > kMostWindows) windows_.removeFirst();
}

bool TabAddresses::holds(const QString& url) const
{
    return std::any_of(windows_.cbegin(), windows_.cend(), [&](const Window& window) {
        return std::find(window.tabs.cbegin(), window.tabs.cend(), url) != window.tabs.cend();
    });
}
