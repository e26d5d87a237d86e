#include "skins/FrontmostAppMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/ActiveWindow.h"
#include "platform/fakes/FakeActiveWindow.h"
#include "platform/fakes/FakeDesktopEntries.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

// Windows of made-up apps: the class names the bundle through the test's resolver.
const WindowIdentity kChrome{"Google-chrome", "google-chrome", 101};
const WindowIdentity kCodex{"Codex", "codex", 102};
const WindowIdentity kTerminal{"Terminal", "terminal", 103};
const WindowIdentity kNoClass{"", "anonymous", 104};

std::optional<FrontmostAppMonitor::ResolvedApp> resolve(const WindowIdentity& identity)
{
    if (identity.wmClass == "Google-chrome") return FrontmostAppMonitor::ResolvedApp{"com.google.Chrome", "Chrome"};
    if (identity.wmClass == "Codex") return FrontmostAppMonitor::ResolvedApp{"com.openai.codex", ""};
    return FrontmostAppMonitor::resolveByClass(identity);
}

WindowIdentity ours() { return {"Lumeva", "lumeva", qint32(QCoreApplication::applicationPid())}; }

class FrontmostAppMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { monitor.start(); }

    VirtualScheduler scheduler;
    FakeActiveWindow window;
    FrontmostAppMonitor monitor{&window, &resolve};
};

TEST_F(FrontmostAppMonitorTest, CapturesEachAppOnceAndNeverItself)
{
    QSignalSpy apps(&monitor, &FrontmostAppMonitor::appChanged);
    window.activate(kChrome, "New Tab");
    ASSERT_TRUE(monitor.app());
    EXPECT_EQ(monitor.app()->bundleID, "com.google.Chrome");
    EXPECT_EQ(monitor.app()->name, "Chrome");
    EXPECT_EQ(monitor.app()->processID, 101);
    const QDateTime firstSeen = monitor.app()->activatedAt;

    // Another window of the same process, the island itself, windows of no app and windows that
    // name no process change nothing. (No window at all ends the app: see FrontmostAppOnX11Test.)
    for (const std::optional<WindowIdentity>& identity :
         {std::optional(WindowIdentity{"Google-chrome", "google-chrome", 101}), std::optional(ours()),
          std::optional(kNoClass), std::optional(WindowIdentity{"Google-chrome", "google-chrome", 0})}) {
        window.activate(identity, "x");
        EXPECT_EQ(monitor.app()->bundleID, "com.google.Chrome");
        EXPECT_EQ(monitor.app()->processID, 101);
        EXPECT_EQ(monitor.app()->activatedAt, firstSeen);
    }
    EXPECT_EQ(apps.size(), 1);

    monitor.setAgent(AgentStatus{});
    window.activate(kCodex);
    EXPECT_EQ(monitor.app()->bundleID, "com.openai.codex");
    EXPECT_EQ(monitor.app()->name, "com.openai.codex");  // no name: the bundle identifier
    EXPECT_EQ(monitor.agent(), std::nullopt);
    window.activate(kTerminal);
    EXPECT_EQ(monitor.app()->bundleID, "terminal");
    EXPECT_EQ(monitor.app()->name, "Terminal");
    EXPECT_EQ(apps.size(), 3);
}

TEST_F(FrontmostAppMonitorTest, FollowsTheProcessOfTheWindowInFront)
{
    // Two processes of one browser (two profiles), then the first started again: the app stays
    // the same, its process is the one in front, and the other process's tabs go at once.
    window.activate(kChrome, "Mail");
    monitor.setBrowser(BrowserState{{BrowserTab{1, "Mail", "https://mail.test/", true, {}}}, {}, {}});
    monitor.lastBrowserFetch = 5;
    QSignalSpy apps(&monitor, &FrontmostAppMonitor::appChanged);
    const QDateTime firstSeen = monitor.app()->activatedAt;
    for (const qint32 processID : {202, 101, 303}) {
        window.activate(WindowIdentity{"Google-chrome", "google-chrome", processID}, "Docs");
        EXPECT_EQ(monitor.app()->processID, processID);
        EXPECT_EQ(monitor.app()->activatedAt, firstSeen);
        EXPECT_TRUE(monitor.browser().isEmpty()) << processID;
        EXPECT_FALSE(monitor.lastBrowserFetch) << "the process in front is read at once";
        EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Docs"));
        monitor.setBrowser(BrowserState{{BrowserTab{1, "Mail", "https://mail.test/", true, {}}}, {}, {}});
        monitor.lastBrowserFetch = 5;
    }
    EXPECT_EQ(apps.size(), 3);
}

TEST_F(FrontmostAppMonitorTest, TitleFollowsTheCapturedAppsWindow)
{
    window.activate(kChrome, "  Inbox\n");
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Inbox"));
    window.retitle(QStringLiteral("Docs"));
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Docs"));
    window.retitle(QStringLiteral(" \n\t "));
    EXPECT_EQ(monitor.windowTitle(), std::nullopt);

    // Clicking the island keeps the title of the app before it, whatever the island is called.
    window.retitle(QStringLiteral("Docs"));
    window.activate(ours(), "Lumeva");
    window.retitle(QStringLiteral("Lumeva settings"));
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Docs"));

    // Another window of the same app brings its own title.
    window.activate(WindowIdentity{"Google-chrome", "google-chrome", 101}, "Maps");
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Maps"));
    window.activate(kTerminal);
    EXPECT_EQ(monitor.windowTitle(), std::nullopt);
}

TEST_F(FrontmostAppMonitorTest, FullScreenCountsForBrowsersAndAgentsOnly)
{
    window.activate(kTerminal);
    window.setCovers(true);
    EXPECT_FALSE(monitor.isFullscreen());
    EXPECT_EQ(window.coverageQueries, 0);  // a generic app in front asks nothing

    QSignalSpy changes(&monitor, &FrontmostAppMonitor::isFullscreenChanged);
    window.activate(kChrome);
    EXPECT_TRUE(monitor.isFullscreen());
    window.setCovers(true);
    window.setCovers(false);
    EXPECT_FALSE(monitor.isFullscreen());
    window.setCovers(true);
    window.activate(kCodex);
    EXPECT_TRUE(monitor.isFullscreen());
    window.activate(kTerminal);
    EXPECT_FALSE(monitor.isFullscreen());
    EXPECT_EQ(changes.size(), 4);  // written only when it changes
}

TEST_F(FrontmostAppMonitorTest, StoppedFollowsNothingAndStartingCapturesAfresh)
{
    window.activate(kChrome, "Inbox");
    monitor.stop();
    window.activate(kCodex, "Task");
    window.setCovers(true);
    const int queries = window.coverageQueries;
    window.setCovers(true);
    EXPECT_EQ(monitor.app()->bundleID, "com.google.Chrome");
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Inbox"));
    EXPECT_EQ(window.coverageQueries, queries);

    monitor.start();
    monitor.start();
    EXPECT_EQ(monitor.app()->bundleID, "com.openai.codex");
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Task"));
    EXPECT_TRUE(monitor.isFullscreen());
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // nothing polls
}

// The entries come after the window: the app in front is named again once they are there,
// keeping its time in front and its title.
TEST(FrontmostAppMonitorEntriesTest, TheAppInFrontIsNamedAgainWhenTheEntriesChange)
{
    FakeDesktopEntries entries;
    FakeActiveWindow window;
    FrontmostAppMonitor monitor{&window, [&](const WindowIdentity& identity) {
                                    const DesktopEntries::WindowApp app =
                                        entries.identify(identity.wmClass, identity.wmInstance);
                                    return std::optional(FrontmostAppMonitor::ResolvedApp{app.bundleID, app.name});
                                }};
    monitor.followEntries(entries);
    monitor.start();
    window.activate(WindowIdentity{"Google-chrome", "google-chrome", 101}, "Inbox");
    ASSERT_TRUE(monitor.app());
    EXPECT_EQ(monitor.app()->bundleID, "com.google.Chrome");
    EXPECT_EQ(monitor.app()->name, "Google-chrome");
    const QDateTime firstSeen = monitor.app()->activatedAt;

    QSignalSpy apps(&monitor, &FrontmostAppMonitor::appChanged);
    entries.install({{"google-chrome", "Google Chrome", "google-chrome"}});
    EXPECT_EQ(monitor.app()->name, "Google Chrome");
    EXPECT_EQ(monitor.app()->activatedAt, firstSeen);
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Inbox"));
    entries.install({{"google-chrome", "Google Chrome", "google-chrome"}});
    EXPECT_EQ(apps.size(), 1) << "entries that name it the same change nothing";
}

TEST(FrontmostAppMonitorResolverTest, ClassNamesTheAppByDefault)
{
    EXPECT_EQ(FrontmostAppMonitor::resolveByClass({"Slack", "slack", 1})->bundleID, "slack");
    EXPECT_EQ(FrontmostAppMonitor::resolveByClass({"Slack", "slack", 1})->name, "Slack");
    EXPECT_EQ(FrontmostAppMonitor::resolveByClass({"", "slack", 1}), std::nullopt);

    UnavailableActiveWindow none;
    FrontmostAppMonitor monitor(&none);
    monitor.start();
    EXPECT_FALSE(monitor.app());
    EXPECT_FALSE(monitor.frontmostWindowCoversTheScreen());
}

}  // namespace
