#include "shell/skins/BookmarkDock.h"
#include "shell/skins/BrowserExpandedView.h"
#include "shell/skins/BrowserRules.h"
#include "shell/skins/SkinViews.h"
#include "shell/skins/TabCarousel.h"

#include "shell/agents/AgentViews.h"

#include "core/AppServices.h"
#include "foundation/VirtualScheduler.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandLabel.h"
#include "skins/BrowserBookmarks.h"
#include "skins/BrowserKeys.h"
#include "skins/BrowserServices.h"
#include "skins/FaviconProvider.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/TabThumbnailProvider.h"
#include "platform/fakes/FakeWindowCapturer.h"
#include "shell/island/ModelFlanks.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

namespace {

// The agents' chip on the model's services, as the island's dispatchers hand it to the skins.
SkinAgentChip agentChip(AppModel& model, const FrontmostApp& app, const QString& fallback)
{
    auto flanks = std::make_shared<AgentChipFlanks>(model.scheduler(), model.settings(),
                                                    model.services().agentPermissions(), app, fallback);
    return {flanks->left(), flanks->metric(),
            [flanks](const std::optional<AgentStatus>& status) { flanks->show(status); }};
}

// The skin's card on the model's services and its choice of app, as the island makes it.
std::unique_ptr<SkinExpandedView> skinCard(AppModelHarness& h)
{
    AppServices& services = h.model.services();
    return std::make_unique<SkinExpandedView>(
        SkinSources{services.frontmostApp(), services.browser(), services.desktopPermissions(),
                    services.agentPermissions()},
        h.settings, h.scheduler,
        SkinActions{
            .skinApp = [&h] { return h.model.activeSkinApp(); },
            .panelAgent = [&h] { return h.model.agents().panelAgent(); },
            .asksPermission = [&h] { return h.model.agents().shownRequest().has_value(); },
            .skinTurnedOff = [] {},
        },
        [] { return new QWidget; });
}

QList<BrowserTab> sevenTabs(int active)
{
    QList<BrowserTab> tabs;
    for (int i = 0; i < 7; ++i) {
        tabs.append(
            {i + 1, QStringLiteral("Tab %1").arg(i + 1), QStringLiteral("https://t%1.test/").arg(i), i == active, {}});
    }
    return tabs;
}

}  // namespace

// A carousel of `count` tabs resting on `focus`.
CarouselGlide glideAt(int count, int focus)
{
    CarouselGlide glide;
    glide.count = count;
    glide.focus = focus;
    glide.lastDetent = focus;
    return glide;
}

TEST(CarouselGlideTest, GlidesTicksAndSettles)
{
    CarouselGlide glide = glideAt(7, 3);
    // +136 pt in small steps from tab 3: one detent, committed live, then the snap.
    double now = 10;
    QList<int> commits;
    int detents = 0;
    for (int i = 0; i < 8; ++i) {
        const CarouselGlide::Step step = glide.step(17, now += 0.01);
        detents += step.detent ? 1 : 0;
        if (step.commit) commits.append(*step.commit);
    }
    EXPECT_DOUBLE_EQ(glide.focus, 2);
    EXPECT_EQ(detents, 1);
    EXPECT_EQ(commits, QList<int>{3});
    EXPECT_EQ(glide.settle(), 3);
    EXPECT_FALSE(glide.settle());  // no glide under way

    // Three tabs crossed within 0.2 s: three detents, one live commit, the last from settle().
    glide = glideAt(7, 0);
    commits.clear();
    detents = 0;
    for (int i = 0; i < 3; ++i) {
        const CarouselGlide::Step step = glide.step(-136, 20 + 0.05 * i);
        detents += step.detent ? 1 : 0;
        if (step.commit) commits.append(*step.commit);
    }
    EXPECT_EQ(detents, 3);
    EXPECT_EQ(commits, QList<int>{2});
    EXPECT_EQ(glide.settle(), 4);

    // Halves away from zero; the ends hold.
    EXPECT_EQ(CarouselGlide::nearest(2.5), 3);
    EXPECT_EQ(CarouselGlide::nearest(2.49), 2);
    glide = glideAt(7, 6);
    glide.step(-1000, 30);
    EXPECT_DOUBLE_EQ(glide.focus, 6);
    glide.step(5000, 31);
    EXPECT_DOUBLE_EQ(glide.focus, 0);

    // A tap commits the card, also the one in the middle; a new list centres the active tab.
    EXPECT_EQ(glide.tap(4), 5);
    EXPECT_EQ(glide.tap(4), 5);
    glide.syncToActive(sevenTabs(1));
    EXPECT_EQ(glide.focus, 1);
    QList<BrowserTab> none = sevenTabs(1);
    for (BrowserTab& tab : none) tab.isActive = false;
    glide.syncToActive(none);
    EXPECT_EQ(glide.focus, 1);
}

class TabCarouselTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        carousel.resize(500, 78);
        carousel.setTabs(sevenTabs(3));
        carousel.onCommit = [this](int tab) { commits.append(tab); };
    }
    void wheel(const QPointingDevice& device, QPointF pixels, QPoint angle = {})
    {
        QWheelEvent event(QPointF(250, 39), QPointF(250, 39), pixels.toPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false, Qt::MouseEventSynthesizedByApplication, &device);
        QApplication::sendEvent(&carousel, &event);
    }

    VirtualScheduler scheduler;
    FakeWindowCapturer capturer;
    TabThumbnailProvider thumbnails{capturer, scheduler.clock(), {}};
    FaviconProvider favicons{[] { return QString(); }};
    TabCarousel carousel{scheduler, thumbnails, favicons, 0.4};
    QList<int> commits;
    QPointingDevice touchpad{"touchpad",
                             901,
                             QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger,
                             QInputDevice::Capability::Position | QInputDevice::Capability::Scroll,
                             2,
                             0};
    QPointingDevice mouse{"mouse",
                          902,
                          QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic,
                          QInputDevice::Capability::Position | QInputDevice::Capability::Scroll,
                          1,
                          3};
};

TEST_F(TabCarouselTest, TouchpadGlidesAndSettlesAfterAPause)
{
    EXPECT_DOUBLE_EQ(carousel.glide().focus, 3);
    for (int i = 0; i < 4; ++i) wheel(touchpad, {34, 2});
    EXPECT_TRUE(carousel.glide().gliding);
    EXPECT_DOUBLE_EQ(carousel.shownFocus(), 2);  // the row follows the fingers directly
    EXPECT_EQ(commits, QList<int>{3});
    // A vertical movement neither moves nor ends the glide.
    wheel(touchpad, {1, 30});
    scheduler.advance(0.1);
    EXPECT_TRUE(carousel.glide().gliding);
    scheduler.advance(0.03);
    EXPECT_FALSE(carousel.glide().gliding);
    EXPECT_EQ(commits, (QList<int>{3, 3}));
}

TEST_F(TabCarouselTest, AMouseWheelDoesNothing)
{
    wheel(mouse, {}, {0, -120});
    wheel(mouse, {40, 0}, {120, 0});
    scheduler.advance(1);
    EXPECT_DOUBLE_EQ(carousel.glide().focus, 3);
    EXPECT_TRUE(commits.isEmpty());
}

TEST(BookmarkDockTest, ChipsWidenUnderThePointerOnTheirSpringAndOpenOnAClick)
{
    FaviconProvider favicons{[] { return QString(); }};
    VirtualScheduler scheduler;
    BookmarkDock dock(favicons, scheduler);
    dock.resize(300, 34);
    dock.show();
    dock.setItems({{"1", "Docs", "https://www.docs.test/"}, {"2", "News", "https://news.test/"}});
    QList<QRectF> frames = dock.chipFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].size(), QSizeF(32, 30));
    EXPECT_EQ(frames[1].left() - frames[0].right(), 6);

    // The chip under the pointer widens on the chip spring, frame by frame, to its texts' width.
    QTest::mouseMove(&dock, frames[1].center().toPoint());
    EXPECT_EQ(dock.hovered(), 1);
    EXPECT_EQ(dock.chipFrames()[1].width(), 32) << "it starts from rest";
    const auto levelAfter = [](double from, double to, int frames) {
        SpringAnimator expected(from);
        expected.animateTo(to, Spring{0.32, 0.68});
        for (int frame = 0; frame < frames; ++frame) expected.step(FrameTicker::frameInterval);
        return expected.value();
    };
    scheduler.advance(4.5 * FrameTicker::frameInterval);  // the change's first frame and four more
    EXPECT_NEAR(dock.hoverLevel(1), levelAfter(0, 1, 5), 1e-6);
    EXPECT_GT(dock.chipFrames()[1].width(), 32);
    // The wider of the title and the host line.
    const double textWidth =
        std::ceil(std::max(QFontMetricsF(IslandLabel::font(10, QFont::DemiBold)).horizontalAdvance("News"),
                           QFontMetricsF(IslandLabel::font(10, QFont::Medium)).horizontalAdvance("news.test")));
    const double hoveredWidth = 18 + 2 * 10 + 7 + textWidth;
    EXPECT_LT(dock.chipFrames()[1].width(), hoveredWidth);
    scheduler.advance(2);
    EXPECT_DOUBLE_EQ(dock.chipFrames()[1].width(), hoveredWidth);
    EXPECT_FALSE(dock.isAnimating());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no frame timer once at rest";

    QList<Bookmark> opened;
    dock.onOpen = [&](const Bookmark& bookmark) { opened.append(bookmark); };
    frames = dock.chipFrames();
    QTest::mouseClick(&dock, Qt::LeftButton, {}, frames[1].center().toPoint());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().url, "https://news.test/");

    // Over to the first chip: it widens while the second narrows back, both on the same spring.
    QTest::mouseMove(&dock, frames[0].center().toPoint());
    EXPECT_EQ(dock.hovered(), 0);
    scheduler.advance(4.5 * FrameTicker::frameInterval);
    EXPECT_NEAR(dock.hoverLevel(0), levelAfter(0, 1, 5), 1e-6);
    EXPECT_NEAR(dock.hoverLevel(1), levelAfter(1, 0, 5), 1e-6);
    scheduler.advance(2);
    EXPECT_DOUBLE_EQ(dock.chipFrames()[1].width(), 32);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(BrowserRules, TheTabCountCountsInWordsAndOnlyTabsRead)
{
    EXPECT_EQ(tabCountText(0), "");
    EXPECT_EQ(tabCountText(1), "1 tab");
    EXPECT_EQ(tabCountText(7), "7 tabs");
}

class BrowserSkinViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QDir(config.path()).mkpath("google-chrome/Default");
        QFile file(config.path() + "/google-chrome/Default/Bookmarks");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"json({"roots":{"bookmark_bar":{"children":[
            {"type":"url","id":"1","name":"Docs","url":"https://docs.test/"},
            {"type":"url","id":"2","name":"Bookmarklet","url":"javascript:alert(1)"},
            {"type":"url","id":"3","name":"News","url":"http://news.test/"}]}}})json");
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    void chromeInFront(const QString& title = "Quarterly plan - Google Docs - Google Chrome")
    {
        h.model.services().frontmostApp().start();
        h.activeWindow.activate(WindowIdentity{"Google-chrome", "google-chrome", 4242}, title, 77);
    }

    QTemporaryDir config;
    AppModelHarness h;
};

TEST_F(BrowserSkinViewsTest, CompactBrowserSkinSendsTabKeysToTheBrowser)
{
    chromeInFront();
    ASSERT_TRUE(h.model.services().frontmostApp().app());
    ModelFlanks flanks(h.model);
    CompactSkinIslandView view(
        h.model.services().frontmostApp(), h.model.services().browser(), h.settings, h.scheduler, flanks, 214,
        [this](const FrontmostApp& app, const QString& fallback) { return agentChip(h.model, app, fallback); });
    view.resize(420, 32);
    view.show();
    QList<CompactControl*> controls = view.findChildren<CompactControl*>();
    ASSERT_EQ(controls.size(), 3);
    EXPECT_EQ(controls[2]->toolTip(), "New tab");
    controls[2]->click();
    ASSERT_TRUE(h.windowKeystrokes.pending());
    EXPECT_EQ(h.windowKeystrokes.pending()->window, 77u);
    EXPECT_EQ(h.windowKeystrokes.pending()->keys, QList<Keystroke>{BrowserKeys::newTab()});
    h.windowKeystrokes.confirm();
    controls[0]->click();
    EXPECT_EQ(h.windowKeystrokes.pending()->keys, QList<Keystroke>{BrowserKeys::previousTab()});
    h.windowKeystrokes.confirm();

    // With the controls off: the time in front and the tint dot.
    h.settings.setBrowserCompactControlsEnabled(false);
    EXPECT_TRUE(view.findChildren<CompactControl*>().isEmpty());
    const QList<IslandLabel*> labels = view.findChildren<IslandLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](IslandLabel* l) { return l->text() == "0:00"; }));
}

TEST_F(BrowserSkinViewsTest, ExpandedBrowserShowsTitleControlsAndDock)
{
    chromeInFront();
    QStringList started;
    const std::unique_ptr<SkinExpandedView> card = skinCard(h);
    SkinExpandedView& view = *card;
    view.resize(560, 260);
    view.show();
    ASSERT_EQ(view.content(), SkinExpandedView::Content::browser);
    auto* browser = view.findChild<BrowserExpandedView*>();
    ASSERT_TRUE(browser);
    // The bar is read in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.model.services().browser().bookmarks().isLoading(); }, 10000));
    EXPECT_EQ(browser->titleText(), "Quarterly plan - Google Docs");
    EXPECT_EQ(browser->hintText(), "Tabs can't be read on this desktop");
    EXPECT_EQ(browser->tabCountLabel(), "") << "no tabs read: no count above the title";
    EXPECT_FALSE(browser->carousel()->isVisible());
    ASSERT_TRUE(browser->dock()->isVisible());
    QStringList urls;
    for (const Bookmark& item : browser->dock()->items()) urls.append(item.url);
    EXPECT_EQ(urls, (QStringList{"https://docs.test/", "http://news.test/"}));

    browser->bookmarkButton()->click();
    ASSERT_TRUE(h.windowKeystrokes.pending());
    EXPECT_EQ(h.windowKeystrokes.pending()->keys, QList<Keystroke>{BrowserKeys::addBookmark()});
    h.windowKeystrokes.confirm();
    h.advance(0.35);
    ASSERT_TRUE(h.windowKeystrokes.pending());
    EXPECT_EQ(h.windowKeystrokes.pending()->keys, QList<Keystroke>{BrowserKeys::confirm()});
    h.windowKeystrokes.confirm();

    // Focus moved elsewhere (here to a window of this program, so the skin stays): nothing goes.
    h.activeWindow.activate(WindowIdentity{"Lumeva", "lumeva", qint32(QCoreApplication::applicationPid())}, "x", 88);
    ASSERT_EQ(view.findChild<BrowserExpandedView*>(), browser);
    browser->reloadButton()->click();
    EXPECT_FALSE(h.windowKeystrokes.pending());
}

TEST_F(BrowserSkinViewsTest, CarouselFromReadableTabsAndTheEmptyState)
{
    const std::unique_ptr<SkinExpandedView> empty = skinCard(h);
    EXPECT_EQ(empty->content(), SkinExpandedView::Content::none);
    const QList<IslandLabel*> labels = empty->findChildren<IslandLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](IslandLabel* l) { return l->text() == "No active app"; }));

    h.browserScripts.available = true;
    h.browserScripts.answer = [](const QString&) {
        return ScriptResult::success(
            QStringLiteral("2\x1e"
                           "Docs\x1f"
                           "News\x1e"
                           "https://docs.test/\x1f"
                           "https://news.test/"));
    };
    chromeInFront();
    h.model.services().frontmostApp().richBrowserUpdatesEnabled = true;
    h.model.services().frontmostApp().refreshBrowserState();
    QCoreApplication::processEvents();
    const std::unique_ptr<SkinExpandedView> card = skinCard(h);
    SkinExpandedView& view = *card;
    view.resize(560, 260);
    view.show();
    auto* browser = view.findChild<BrowserExpandedView*>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->carousel()->isVisible());
    EXPECT_DOUBLE_EQ(browser->carousel()->glide().focus, 1);
    EXPECT_EQ(browser->tabCountLabel(), "2 tabs");

    browser->copyLinkButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://news.test/");
    browser->carousel()->onCommit(1);
    EXPECT_TRUE(h.browserScripts.scripts.back().contains("set active tab index of front window to 1"));
}

// A browser that takes no scripts, read through its accessibility tree: the hint asks for browser
// control while its window shows nothing inside; once it does, the carousel shows its tabs,
// Copy Link copies the address of the tab in front and choosing a tab presses it there.
TEST_F(BrowserSkinViewsTest, TabsFromTheAccessibilityTree)
{
    const auto tabNode = [](const char* name, bool selected, const char* ref) {
        AccessibleNode tab;
        tab.role = AccessibleNode::Role::pageTab;
        tab.name = QString::fromUtf8(name);
        tab.states = AccessibleNode::showing | (selected ? AccessibleNode::selected : 0u);
        tab.actions = {"doDefault"};
        tab.ref = QString::fromLatin1(ref);
        return tab;
    };
    AccessibleNode strip;
    strip.role = AccessibleNode::Role::pageTabList;
    strip.states = AccessibleNode::showing;
    strip.children = {tabNode("Alpha notes", false, "c|/1"), tabNode("Beta plans - Audio playing", true, "c|/2")};
    AccessibleNode page;
    page.role = AccessibleNode::Role::documentWeb;
    page.states = AccessibleNode::showing;
    page.text = "http://127.0.0.1:8765/beta.html";
    AccessibleNode window;
    window.role = AccessibleNode::Role::frame;
    window.states = AccessibleNode::active | AccessibleNode::showing;
    window.children = {page, strip};

    h.accessibleApps.available = true;
    h.accessibleApps.reads[4242] = {AccessibleRead::Outcome::noTree, std::nullopt};
    chromeInFront("Beta plans - Google Chrome");
    FrontmostAppMonitor& monitor = h.model.services().frontmostApp();
    monitor.richBrowserUpdatesEnabled = true;
    monitor.refreshBrowserState();
    QCoreApplication::processEvents();
    const std::unique_ptr<SkinExpandedView> card = skinCard(h);
    SkinExpandedView& view = *card;
    view.resize(560, 260);
    view.show();
    auto* browser = view.findChild<BrowserExpandedView*>();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->hintText(), "Allow browser control to list tabs");
    EXPECT_EQ(browser->titleText(), "Beta plans");
    EXPECT_FALSE(browser->carousel()->isVisible());
    // Granted while the browser runs: it shows its insides only once started again.
    h.permissions.browserControl = true;
    emit h.permissions.changed();
    EXPECT_EQ(browser->hintText(), QStringLiteral("Restart %1 once to list its tabs").arg(monitor.app()->name));

    h.accessibleApps.reads[4242] = {AccessibleRead::Outcome::read, window};
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->carousel()->isVisible());
    ASSERT_EQ(monitor.browser().tabs.size(), 2);
    EXPECT_EQ(monitor.browser().tabs[1].title, "Beta plans");
    EXPECT_EQ(monitor.browser().domain, "127.0.0.1");
    browser->copyLinkButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://127.0.0.1:8765/beta.html");

    // The browser tells of a change right after a read: it is read once the spacing has passed,
    // not before, and only once for a burst.
    EXPECT_EQ(h.accessibleApps.followed, 4242);
    // (The island's own state decides whether tabs are read: this card is shown without it.)
    h.advance(0);
    monitor.richBrowserUpdatesEnabled = true;
    const qsizetype reads = h.accessibleApps.requests.size();
    h.accessibleApps.announce(4242);
    h.accessibleApps.announce(4242);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.accessibleApps.requests.size(), reads);
    h.advance(FrontmostAppMonitor::kBrowserReadSpacing + 0.1);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.accessibleApps.requests.size(), reads + 1);

    h.accessibleApps.onPerform = [](const QString&, const QString&) { return true; };
    browser->carousel()->onCommit(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(h.accessibleApps.performed.size(), 1);
    EXPECT_EQ(h.accessibleApps.performed[0], (QPair<QString, QString>{"c|/1", "doDefault"}));
    EXPECT_TRUE(h.browserScripts.scripts.isEmpty());
}
