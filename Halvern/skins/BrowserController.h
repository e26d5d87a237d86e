#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AccessibleApps;
struct AccessibleNode;

// One tab of the front browser window.
struct BrowserTab {
    int id = 0;                  // the tab's 1-based position, also the number a tab switch takes
    QString title;               // "New Tab" when the browser gave none
    std::optional<QString> url;  // none when the browser gave none or an empty one
    bool isActive = false;
    // Who the tab is on the accessibility bus, kept while the tab lives; empty when read by script.
    QString key;

    friend bool operator==(const BrowserTab&, const BrowserTab&) = default;
};

// The front browser window as read. Having no reading is the empty state.
struct BrowserState {
    QList<BrowserTab> tabs;
    std::optional<QString> url;     // of the first active tab
    std::optional<QString> domain;  // the display host of `url`
    // Who the window is on the accessibility bus; empty when read by script.
    QString windowKey = {};

    bool isEmpty() const { return tabs.isEmpty() && !url && !domain; }
    friend bool operator==(const BrowserState&, const BrowserState&) = default;
};

// Reads and steers the front window of the browser in front through its accessibility tree. The
// rules are pure; reading and switching go through the accessibility bus.
namespace BrowserController {

// The state of a window of `titles` (in window order), tab `active` (1-based) in front and
// `urls` paired with the titles by position.
BrowserState stateFrom(qint64 active, const QStringList& titles, const QStringList& urls);

// The host a URL is shown and looked up by: its host with a leading "www." dropped; none when
// the URL does not parse or has no host.
std::optional<QString> displayHost(const std::optional<QString>& url);

// The read and the switch through the browser's accessibility tree. The tab strip is the window's tab list that holds
// tabs (outside any web page, so a page cannot pose as tabs); the selected tab is the active one; only the active tab's
// address is known: its page's own, else the address field's (where the browser hides "https://").
std::optional<BrowserState> stateFromWindow(const AccessibleNode& window);
// The tree tells only the address of the tab in front. `remembered` holds each tab's address
// from when it was last in front, by the tab's key: the state's tabs without an address take
// theirs, the tab in front leaves its own, and tabs that are gone are forgotten.
void rememberAddresses(BrowserState& state, QHash<QString, QString>& remembered);
// A tab's accessible name as its title: the notes some browsers append (" - Audio playing",
// " - Memory usage - 22.6 MB") dropped.
QString tabTitle(const QString& accessibleName);
// The address a page or an address field shows, as a URL: a bare path is a file, a bare host
// a web address; none for text that is no URL or is too long.
std::optional<QString> addressFrom(const QString& text);
// The element of tab `index` (1-based) and the action of it that brings it to the front.
struct TabSwitch {
    QString ref;
    QString action;
};
std::optional<TabSwitch> tabSwitch(const AccessibleNode& window, qint64 index);

// Reads the tabs of the front window of the browser with `processID` (`windowTitle` names
// that window); `done` gets the state, or none when the window was unreadable or shows no tab
// strip, on a later turn and only while `context` exists. `done` also learns why there is none.
enum class TreeReading { read, needsBrowserControl, unreadable, unavailable };
void readState(AccessibleApps& apps, qint64 processID, const QString& windowTitle, QObject* context,
               std::function<void(std::optional<BrowserState>, TreeReading)> done);
// Switches to tab `index` of that window: reads it afresh and performs the tab's action.
void activateTab(AccessibleApps& apps, qint64 processID, const QString& windowTitle, qint64 index);

}  // namespace BrowserController
