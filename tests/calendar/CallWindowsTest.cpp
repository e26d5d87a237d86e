#include "calendar/CallWindows.h"

#include <gtest/gtest.h>

namespace {

ListedWindow window(const QString& wmClass, const std::optional<QString>& title)
{
    return {7, {wmClass, wmClass.toLower(), 100}, title};
}

TEST(CallWindows, ZoomMeetingWindowsByClassAndTitle)
{
    const struct {
        QString wmClass;
        std::optional<QString> title;
        bool meeting;
        bool shareToolbar;
    } cases[] = {
        {"zoom", "Zoom Meeting", true, false},
        {"zoom", "Zoom Meeting 40-Minutes", true, false},
        {"zoom", "as_toolbar zoom share statusbar window", true, true},
        {"zoom", "Zoom Workplace", false, false},
        {"zoom", "zoom meeting", false, false},  // Zoom capitalises its meeting window
        {"zoom", std::nullopt, false, false},
        {"Google-chrome", "Zoom Meeting - Google Chrome", false, false},  // a web page is not the app
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.value_or("(none)").toStdString());
        EXPECT_EQ(callWindows::isZoomMeetingWindow(window(c.wmClass, c.title)), c.meeting);
        EXPECT_EQ(callWindows::isZoomShareToolbar(window(c.wmClass, c.title)), c.shareToolbar);
    }
    EXPECT_TRUE(callWindows::zoomRuns({window("Firefox", "x"), window("zoom", "Zoom Workplace")}));
    EXPECT_FALSE(callWindows::zoomRuns({window("Firefox", "Zoom Meeting")}));
}

TEST(CallWindows, MeetWindowsBySupportedBrowserAndPageTitle)
{
    const struct {
        QString wmClass;
        QString title;
        std::optional<QString> pageTitle;
        QString bundleID;
    } cases[] = {
        {"Google-chrome", "Meet - abc-defg-hij - Google Chrome", "Meet - abc-defg-hij", "com.google.Chrome"},
        {"Google-chrome", "Meet \u2013 Weekly sync - Google Chrome", "Meet \u2013 Weekly sync", "com.google.Chrome"},
        {"Brave-browser", "Meet - abc-defg-hij - Brave", "Meet - abc-defg-hij", "com.brave.Browser"},
        {"Microsoft-edge", "Meet - abc-defg-hij - Microsoft\u200b Edge", "Meet - abc-defg-hij",
         "com.microsoft.edgemac"},
        {"Microsoft-edge", "Meet - abc-defg-hij - Microsoft Edge", "Meet - abc-defg-hij", "com.microsoft.edgemac"},
        {"Vivaldi-stable", "Meet - abc-defg-hij - Vivaldi", "Meet - abc-defg-hij", "com.vivaldi.Vivaldi"},
        // The Meet home page, another page, and a browser that is not supported.
        {"Google-chrome", "Google Meet - Google Chrome", std::nullopt, {}},
        {"Google-chrome", "Inbox - Meet - Google Chrome", std::nullopt, {}},
        {"Google-chrome", "Meeting notes - Google Chrome", std::nullopt, {}},
        {"firefox", "Meet - abc-defg-hij \u2014 Mozilla Firefox", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const std::optional<callWindows::MeetWindow> meet = callWindows::meetWindow(window(c.wmClass, c.title));
        ASSERT_EQ(meet.has_value(), c.pageTitle.has_value());
        if (!meet) continue;
        EXPECT_EQ(meet->pageTitle, *c.pageTitle);
        EXPECT_EQ(meet->bundleID, c.bundleID);
    }
}

TEST(CallWindows, TheCallsWindowIsFoundOnlyInItsBrowserAndUnderItsTitle)
{
    const QList<ListedWindow> windows = {window("Brave-browser", "Meet - abc-defg-hij - Brave"),
                                         window("Google-chrome", "Meet - xyz-abcd-efg - Google Chrome")};
    EXPECT_EQ(callWindows::firstMeetWindow(windows)->bundleID, "com.brave.Browser");
    EXPECT_TRUE(callWindows::meetWindowTitled(windows, "com.google.Chrome", "Meet - xyz-abcd-efg"));
    EXPECT_FALSE(callWindows::meetWindowTitled(windows, "com.google.Chrome", "Meet - abc-defg-hij"));
    EXPECT_TRUE(callWindows::browserRuns(windows, "com.google.Chrome"));
    EXPECT_FALSE(callWindows::browserRuns(windows, "com.vivaldi.Vivaldi"));
}

}  // namespace
