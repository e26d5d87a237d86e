#include "skins/FrontmostAppMonitor.h"

#include "platform/x11/X11ActiveWindow.h"
#include "support/PrivateXServer.h"
#include "support/TestWindowClient.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

constexpr qint32 kBrowserPid = 4242;

std::optional<FrontmostAppMonitor::ResolvedApp> resolve(const WindowIdentity& identity)
{
    if (identity.wmClass == "Google-chrome") return FrontmostAppMonitor::ResolvedApp{"com.google.Chrome", "Chrome"};
    return FrontmostAppMonitor::resolveByClass(identity);
}

// The app in front as the X server reports it: another client's windows come and go, and the
// client plays the window manager's part of naming the active one.
class FrontmostAppOnX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
        client.emplace(server.displayName());
        ASSERT_TRUE(client->isOpen());
        activeWindow.emplace(server.displayName());
        ASSERT_TRUE(activeWindow->isAvailable());
        monitor.emplace(&*activeWindow, &resolve);
        monitor->start();
    }

    // A browser window in front, its skin on and its tabs read.
    xcb_window_t openBrowser()
    {
        const xcb_window_t window =
            client->create({.wmClass = "Google-chrome", .pid = kBrowserPid, .title = "Docs - Google Chrome"});
        client->activate(window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->app().has_value(); }, 5000));
        EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Docs - Google Chrome"));
        BrowserState tabs;
        tabs.tabs = {BrowserTab{.title = QStringLiteral("Docs"), .url = std::nullopt, .key = {}}};
        monitor->setBrowser(tabs);
        return window;
    }

    void expectNothingInFront(const char* after)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor->app().has_value(); }, 5000)) << after;
        EXPECT_EQ(monitor->windowTitle(), std::nullopt) << after;
        EXPECT_TRUE(monitor->browser().tabs.isEmpty()) << after;
        EXPECT_FALSE(monitor->frontIsCapturedApp()) << after;
    }

    PrivateXServer server;
    std::optional<TestWindowClient> client;
    std::optional<X11ActiveWindow> activeWindow;
    std::optional<FrontmostAppMonitor> monitor;
};

TEST_F(FrontmostAppOnX11Test, TheAppGoesWithItsWindow)
{
    client->destroy(openBrowser());
    expectNothingInFront("the browser's window was destroyed");

    openBrowser();
    client->activate(XCB_WINDOW_NONE);
    expectNothingInFront("the window manager named no active window");

    // The next window that comes to the front is captured afresh.
    openBrowser();
    EXPECT_EQ(monitor->app()->bundleID, "com.google.Chrome");
}

// Another process of the browser comes to the front just as the first is captured, while the
// monitor asks the server whether the first one's windows cover a screen: the server's news of
// the switch comes in with those answers, and must still be heard.
TEST_F(FrontmostAppOnX11Test, AWindowThatComesToTheFrontDuringTheCoverCheckIsFollowed)
{
    const xcb_window_t second =
        client->create({.wmClass = "Google-chrome", .pid = kBrowserPid + 1, .title = "Mail - Google Chrome"});
    const xcb_window_t first =
        client->create({.wmClass = "Google-chrome", .pid = kBrowserPid, .title = "Docs - Google Chrome"});
    // An editor in front first: whatever the monitor had to read at its start is read.
    client->activate(client->create({.wmClass = "Gedit", .pid = 77, .title = "notes"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->app() && monitor->app()->processID == 77; }, 5000));
    bool switched = false;
    QObject::connect(&*monitor, &FrontmostAppMonitor::appChanged, &*monitor, [&] {
        if (!monitor->app() || monitor->app()->processID != kBrowserPid || std::exchange(switched, true)) return;
        client->activate(second);
    });
    client->activate(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->app() && monitor->app()->processID == kBrowserPid + 1; }, 5000))
        << "the monitor stayed with process " << (monitor->app() ? monitor->app()->processID : 0);
    EXPECT_TRUE(switched);
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Mail - Google Chrome"));
}

}  // namespace
