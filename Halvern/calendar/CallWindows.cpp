#include "calendar/CallWindows.h"

#include <algorithm>

namespace callWindows {

namespace {

bool hasClass(const ListedWindow& window, QStringView name)
{
    return window.identity.wmInstance.compare(name, Qt::CaseInsensitive) == 0 ||
           window.identity.wmClass.compare(name, Qt::CaseInsensitive) == 0;
}

const BrowserWindowClass* browserOf(const ListedWindow& window)
{
    for (const BrowserWindowClass& browser : browsers()) {
        if (hasClass(window, browser.instance)) return &browser;
    }
    return nullptr;
}

}  // namespace

const QList<BrowserWindowClass>& browsers()
{
    // Comet and Arc have no Linux builds.
    static const QList<BrowserWindowClass> table = {
        {QStringLiteral("chromium"), QStringLiteral(" - Chromium"), QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("google-chrome"), QStringLiteral(" - Google Chrome"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("brave-browser"), QStringLiteral(" - Brave"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("microsoft-edge"), QStringLiteral(" - Microsoft\u200b Edge"),
         QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral(" - Vivaldi"), QStringLiteral("com.vivaldi.Vivaldi")},
    };
    return table;
}

bool isZoomWindow(const ListedWindow& window) { return hasClass(window, u"zoom"); }

bool isZoomShareToolbar(const ListedWindow& window)
{
    return isZoomWindow(window) && window.title.value_or(QString()).contains(u"zoom share", Qt::CaseInsensitive);
}

bool isZoomMeetingWindow(const ListedWindow& window)
{
    return isZoomWindow(window) &&
           (window.title.value_or(QString()).contains(u"Zoom Meeting") || isZoomShareToolbar(window));
}

bool zoomRuns(const QList<ListedWindow>& windows)
{
    return std::any_of(windows.cbegin(), windows.cend(), isZoomWindow);
}

std::optional<ListedWindow> zoomMeetingWindow(const QList<ListedWindow>& windows)
{
    for (const ListedWindow& window : windows) {
        if (isZoomMeetingWindow(window)) return window;
    }
    return std::nullopt;
}

std::optional<MeetWindow> meetWindow(const ListedWindow& window)
{
    const BrowserWindowClass* browser = browserOf(window);
    if (!browser || !window.title) return std::nullopt;
    QString page = *window.title;
    // Edge writes its name with or without the zero-width space.
    for (const QString& suffix : {browser->titleSuffix, QString(browser->titleSuffix).remove(u'\u200b')}) {
        if (page.endsWith(suffix)) {
            page.chop(suffix.size());
            break;
        }
    }
    if (!page.startsWith(u"Meet - ") && !page.startsWith(u"Meet \u2013 ")) return std::nullopt;
    return MeetWindow{window, browser->bundleID, page};
}

std::optional<MeetWindow> firstMeetWindow(const QList<ListedWindow>& windows)
{
    for (const ListedWindow& window : windows) {
        if (std::optional<MeetWindow> meet = meetWindow(window)) return meet;
    }
    return std::nullopt;
}

std::optional<MeetWindow> meetWindowTitled(const QList<ListedWindow>& windows, const QString& bundleID,
                                           const QString& pageTitle)
{
    for (const ListedWindow& window : windows) {
        std::optional<MeetWindow> meet = meetWindow(window);
        if (meet && meet->bundleID == bundleID && meet->pageTitle == pageTitle) return meet;
    }
    return std::nullopt;
}

bool browserRuns(const QList<ListedWindow>& windows, const QString& bundleID)
{
    return std::any_of(windows.cbegin(), windows.cend(), [&](const ListedWindow& window) {
        const BrowserWindowClass* browser = browserOf(window);
        return browser && browser->bundleID == bundleID;
    });
}

}  // namespace callWindows
