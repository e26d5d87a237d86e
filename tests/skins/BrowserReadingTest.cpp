#include "foundation/VirtualScheduler.h"
#include "platform/ActiveWindow.h"
#include "platform/fakes/FakeActiveWindow.h"
#include "skins/BrowserController.h"
#include "skins/unported/BrowserScripts.h"
#include "skins/fakes/FakeBrowserScriptRunner.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/TabThumbnailProvider.h"
#include "platform/fakes/FakeWindowCapturer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

const WindowIdentity kChrome{"Google-chrome", "google-chrome", 101};
const WindowIdentity kBrave{"Brave-browser", "brave-browser", 102};
const WindowIdentity kTerminal{"Terminal", "terminal", 103};

std::optional<FrontmostAppMonitor::ResolvedApp> resolve(const WindowIdentity& identity)
{
    if (identity.wmClass == "Google-chrome") return FrontmostAppMonitor::ResolvedApp{"com.google.Chrome", "Chrome"};
    if (identity.wmClass == "Brave-browser") return FrontmostAppMonitor::ResolvedApp{"com.brave.Browser", "Brave"};
    return FrontmostAppMonitor::resolveByClass(identity);
}

QString wire(const QString& url, int tabs = 1)
{
    QStringList titles, urls;
    for (int i = 0; i < tabs; ++i) {
        titles.append(QStringLiteral("Tab %1").arg(i + 1));
        urls.append(i == 0 ? url : QStringLiteral("https://other%1.test/").arg(i));
    }
    return QStringLiteral("1") + BrowserController::kPieceSeparator + titles.join(BrowserController::kItemSeparator) +
           BrowserController::kPieceSeparator + urls.join(BrowserController::kItemSeparator);
}

class BrowserReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner.answer = [this](const QString& script) {
            return script.contains("com.brave.Browser") ? ScriptResult::success(wire("https://brave.test/"))
                                                        : ScriptResult::success(wire(chromeURL));
        };
        monitor.setBrowserReading(&scripted, &scheduler.clock(),
                                  [this](qint32 processID, const std::optional<QString>& url) {
                                      captures.append({processID, url.value_or(QString())});
                                  });
        monitor.start();
    }
    int reads() const { return static_cast<int>(runner.scripts.size()); }
    void settle() { QCoreApplication::processEvents(); }

    VirtualScheduler scheduler;
    FakeActiveWindow window;
    FakeBrowserScriptRunner runner;
    ScriptRunnerBrowser scripted{runner};
    FrontmostAppMonitor monitor{&window, &resolve};
    QString chromeURL = QStringLiteral("https://www.docs.test/a");
    QList<std::pair<qint32, QString>> captures;
};

}  // namespace

TEST_F(BrowserReadingTest, ReadsOnlyWhileTheSkinIsOpenAndSpacedOut)
{
    window.activate(kChrome, "Docs");
    EXPECT_EQ(reads(), 0);  // closed island: no read on a capture or a title change
    window.retitle("Docs 2");
    EXPECT_EQ(reads(), 0);

    monitor.richBrowserUpdatesEnabled = true;
    monitor.refreshBrowserState();
    settle();
    ASSERT_EQ(reads(), 1);
    EXPECT_EQ(monitor.browser().domain, "docs.test");
    EXPECT_EQ(captures, (QList<std::pair<qint32, QString>>{{101, "https://www.docs.test/a"}}));

    // Unforced: once per 1.5 s, strictly.
    scheduler.advance(1.5);
    window.retitle("Docs 3");
    EXPECT_EQ(reads(), 1);
    scheduler.advance(0.01);
    window.retitle("Docs 4");
    EXPECT_EQ(reads(), 2);

    // Forced: the caller resets the spacing, and each reads.
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    EXPECT_EQ(reads(), 4);
    settle();

    // Closed again: the last tabs stay, nothing is read.
    monitor.richBrowserUpdatesEnabled = false;
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    EXPECT_EQ(reads(), 4);
    EXPECT_FALSE(monitor.browser().isEmpty());

    // A non-browser in front empties it.
    window.activate(kTerminal, "sh");
    EXPECT_TRUE(monitor.browser().isEmpty());
}

TEST_F(BrowserReadingTest, DropsAReadingOfABrowserNoLongerInFront)
{
    monitor.richBrowserUpdatesEnabled = true;
    runner.holding = true;
    window.activate(kChrome, "Docs");
    monitor.refreshBrowserState();
    ASSERT_EQ(runner.heldCount(), 1);
    // Brave comes to the front while Chrome's tabs are read: Brave's are read at once, and
    // Chrome's reading, which finishes first, is dropped.
    window.activate(kBrave, "Brave");
    ASSERT_EQ(runner.heldCount(), 2);
    EXPECT_TRUE(monitor.browser().isEmpty());
    EXPECT_EQ(runner.release(), 2);
    EXPECT_EQ(monitor.browser().url, "https://brave.test/");
    EXPECT_EQ(captures, (QList<std::pair<qint32, QString>>{{102, "https://brave.test/"}}));

    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    runner.release();
    EXPECT_EQ(monitor.browser().url, "https://brave.test/");

    // A failed read keeps what was there.
    runner.answer = [](const QString&) { return ScriptResult::failed(ScriptFailure::fromErrorNumber(-600)); };
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    runner.release();
    EXPECT_EQ(monitor.browser().url, "https://brave.test/");
}

TEST_F(BrowserReadingTest, ADesktopWithoutBrowserScriptsReadsNothing)
{
    UnavailableScriptedBrowser unavailable;
    monitor.setBrowserReading(&unavailable, &scheduler.clock());
    monitor.richBrowserUpdatesEnabled = true;
    window.activate(kChrome, "Docs");
    monitor.refreshBrowserState();
    EXPECT_FALSE(monitor.lastBrowserFetch);
    settle();
    EXPECT_TRUE(monitor.browser().isEmpty());
}

class TabThumbnailsTest : public ::testing::Test {
protected:
    void shoot(const QString& url, qint32 processID = 7)
    {
        activeURL = url;
        provider.captureActiveTab(processID, url);
        QCoreApplication::processEvents();
    }

    VirtualScheduler scheduler;
    FakeWindowCapturer capturer;
    std::optional<QString> activeURL;
    TabThumbnailProvider provider{capturer, scheduler.clock(), [this] { return activeURL; }};
};

TEST_F(TabThumbnailsTest, ChoosesTheLargestWindowOfTheBrowser)
{
    const QList<CapturableWindow> windows{
        {1, 7, true, QRectF(0, 0, 300, 900)},   {2, 7, true, QRectF(0, 0, 900, 200)},
        {3, 8, true, QRectF(0, 0, 2000, 2000)}, {4, 7, false, QRectF(0, 0, 2000, 2000)},
        {5, 7, true, QRectF(0, 0, 1280, 800)},  {6, 7, true, QRectF(0, 0, 800, 1280)},
    };
    EXPECT_EQ(TabThumbnailProvider::chooseWindow(windows, 7)->id, 5u);
    EXPECT_FALSE(TabThumbnailProvider::chooseWindow(windows.mid(0, 2), 7));
    EXPECT_EQ(TabThumbnailProvider::pictureSize(QRectF(0, 0, 1280, 800)), QSize(320, 200));
    EXPECT_EQ(TabThumbnailProvider::pictureSize(QRectF(0, 0, 100000, 1)), QSize(320, 1));
}

TEST_F(TabThumbnailsTest, CapturesAtMostEvery1_2SecondsAndKeepsSixty)
{
    capturer.onScreen = QList<CapturableWindow>{{9, 7, true, QRectF(0, 0, 1280, 800)}};
    QSignalSpy versions(&provider, &TabThumbnailProvider::versionChanged);

    // Nothing for an empty URL or a process of none.
    shoot(QString());
    shoot("https://a.test/", 0);
    EXPECT_TRUE(capturer.captured.isEmpty());

    shoot("https://a.test/");
    scheduler.advance(1.0);
    shoot("https://b.test/");
    EXPECT_EQ(capturer.captured.size(), 1);
    EXPECT_EQ(capturer.captured.front(), std::make_pair(9u, QSize(320, 200)));
    activeURL = "https://a.test/";
    capturer.finishCapture();
    EXPECT_TRUE(provider.thumbnail(QStringLiteral("https://a.test/")));
    EXPECT_FALSE(provider.thumbnail(QStringLiteral("https://a.test")));
    EXPECT_FALSE(provider.thumbnail(std::nullopt));
    EXPECT_EQ(versions.size(), 1);

    for (int i = 0; i < 60; ++i) {
        scheduler.advance(1.21);
        shoot(QStringLiteral("https://n%1.test/").arg(i));
        capturer.finishCapture();
    }
    EXPECT_EQ(provider.count(), 60);
    EXPECT_TRUE(provider.thumbnail(QStringLiteral("https://n59.test/")));
}

// Past sixty pictures the one stored longest ago goes, of a page no open tab shows: the tabs still
// open keep theirs, however long ago they were taken.
TEST_F(TabThumbnailsTest, AnOpenTabKeepsItsPicturePastSixty)
{
    capturer.onScreen = QList<CapturableWindow>{{9, 7, true, QRectF(0, 0, 1280, 800)}};
    QStringList open;
    TabThumbnailProvider kept{capturer, scheduler.clock(), [this] { return activeURL; },
                              [&open](const QString& url) { return open.contains(url); }};
    const auto shootInto = [&](const QString& url) {
        scheduler.advance(TabThumbnailProvider::kSpacing + 0.01);
        activeURL = url;
        kept.captureActiveTab(7, url);
        QCoreApplication::processEvents();
        capturer.finishCapture();
    };
    for (int i = 0; i < 30; ++i) {
        open.append(QStringLiteral("https://open%1.test/").arg(i));
        shootInto(open.constLast());
    }
    for (int i = 0; i < 60; ++i) shootInto(QStringLiteral("https://n%1.test/").arg(i));
    EXPECT_EQ(kept.count(), TabThumbnailProvider::kMostEntries);
    for (const QString& url : open) EXPECT_TRUE(kept.thumbnail(url)) << url.toStdString();
    EXPECT_FALSE(kept.thumbnail(QStringLiteral("https://n29.test/"))) << "the oldest of no open tab goes first";
    EXPECT_TRUE(kept.thumbnail(QStringLiteral("https://n30.test/")));

    // With every picture an open tab's, the oldest goes all the same, never the one just stored.
    for (int i = 30; i < 60; ++i) open.append(QStringLiteral("https://n%1.test/").arg(i));
    shootInto(QStringLiteral("https://late.test/"));
    EXPECT_FALSE(kept.thumbnail(QStringLiteral("https://open0.test/")));
    EXPECT_TRUE(kept.thumbnail(QStringLiteral("https://late.test/")));
    EXPECT_EQ(kept.count(), TabThumbnailProvider::kMostEntries);
}

TEST_F(TabThumbnailsTest, DropsAPictureTakenAfterTheTabChanged)
{
    capturer.onScreen = QList<CapturableWindow>{{9, 7, true, QRectF(0, 0, 1280, 800)}};
    shoot("https://a.test/");
    activeURL = "https://b.test/";  // the user switched tabs meanwhile
    capturer.finishCapture();
    EXPECT_FALSE(provider.thumbnail(QStringLiteral("https://a.test/")));
    EXPECT_FALSE(provider.thumbnail(QStringLiteral("https://b.test/")));
    EXPECT_EQ(provider.version(), 0);
}

TEST_F(TabThumbnailsTest, WithoutPermissionNothingIsAsked)
{
    UnavailableWindowCapturer unavailable;
    TabThumbnailProvider none(unavailable, scheduler.clock(), {});
    none.captureActiveTab(7, QStringLiteral("https://a.test/"));
    EXPECT_EQ(none.version(), 0);
    capturer.allowed = false;
    shoot("https://a.test/");
    EXPECT_TRUE(capturer.captured.isEmpty());
}
