#pragma once

#include "platform/AccessibleApps.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A browser's window as its accessibility tree shows it: the tab strip, the tabs and the address
// of the page in front. Pure rules over a read window, shared by everyone who reads browsers.
namespace BrowserWindowTree {

// The first element outside web pages that `test` accepts: what a page draws may look like a
// browser's own controls, so pages are never searched for those.
const AccessibleNode* findOutsidePages(const AccessibleNode& node,
                                       const std::function<bool(const AccessibleNode&)>& test);
// The window's tab strip: a tab list holding tabs (outside any web page, so a page cannot pose as
// tabs), one on screen first; none when the window shows none.
const AccessibleNode* tabStrip(const AccessibleNode& window);
// The strip's tabs in their order.
std::vector<const AccessibleNode*> tabsOf(const AccessibleNode& strip);
// The address of the page in front: the document on screen (the outermost one), else the
// browser's address field, an editable single-line field that completes what is typed (where
// the browser hides "https://").
std::optional<QString> frontAddress(const AccessibleNode& window);
// The address a page or an address field shows, as a URL: a bare path is a file, a bare host a
// web address; none for text that is no URL or is too long.
std::optional<QString> addressFrom(const QString& text);

}  // namespace BrowserWindowTree
