#pragma once

#include "platform/WindowList.h"

#include <QList>
#include <QString>

#include <optional>

// Where a call shows among the desktop's windows: Zoom's meeting and share-toolbar windows, and a
// supported browser's window whose tab is a Meet call. Pure, over the listed windows, so the
// monitor and its controls share one reading.
namespace callWindows {

// A supported browser as the window system names it: the instance part of its windows'
// WM_CLASS, the suffix the browser adds to a page's title, and the browser's identifier.
struct BrowserWindowClass {
    QString instance;
    QString titleSuffix;
    QString bundleID;
};
// The browsers a Meet call is read from, by window class.
const QList<BrowserWindowClass>& browsers();

// Whether the window belongs to Zoom (its WM_CLASS, either part, is "zoom").
bool isZoomWindow(const ListedWindow& window);
// A Zoom window titled as a meeting or as the share toolbar.
bool isZoomMeetingWindow(const ListedWindow& window);
// Zoom's share toolbar, shown while the user shares the screen.
bool isZoomShareToolbar(const ListedWindow& window);
// Some window of Zoom is listed: Zoom runs.
bool zoomRuns(const QList<ListedWindow>& windows);
// The first Zoom meeting window; none when there is none.
std::optional<ListedWindow> zoomMeetingWindow(const QList<ListedWindow>& windows);

// A browser window whose page is a Meet call.
struct MeetWindow {
    ListedWindow window;
    QString bundleID;
    // The page's title without the browser's suffix ("Meet - abc-defg-hij"); it names the call.
    QString pageTitle;
};
// The page title of a browser window whose page is a Meet call: the title less the browser's
// suffix, when it starts "Meet - " or "Meet – "; none for any other window.
std::optional<MeetWindow> meetWindow(const ListedWindow& window);
// The first listed Meet call window.
std::optional<MeetWindow> firstMeetWindow(const QList<ListedWindow>& windows);
// The window of the browser `bundleID` whose page title is still `pageTitle`.
std::optional<MeetWindow> meetWindowTitled(const QList<ListedWindow>& windows, const QString& bundleID,
                                           const QString& pageTitle);
// Some window of the browser `bundleID` is listed.
bool browserRuns(const QList<ListedWindow>& windows, const QString& bundleID);

}  // namespace callWindows
