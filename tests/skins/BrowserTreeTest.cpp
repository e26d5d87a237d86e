// Browser tabs read and switched through the accessibility tree: the rules on trees shaped as
// Chromium's and Firefox's are (measured), the frontmost-app monitor fed by them, and Debian's
// Chromium itself on a private accessibility bus.
#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeActiveWindow.h"
#include "skins/unported/BrowserScripts.h"
#include "skins/fakes/FakeBrowserScriptRunner.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/fakes/FakeWindowCapturer.h"
#include "platform/ActiveWindow.h"
#include "platform/BrowserWindowTree.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11WindowCapturer.h"
#include "platform/x11/X11WindowList.h"
#include "skins/BrowserController.h"
#include "skins/unported/BrowserScriptRunner.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/TabAddresses.h"
#include "skins/TabThumbnailProvider.h"
#include "support/AccessibleBrowser.h"
#include "support/PrivateWindowManager.h"
#include "support/TestWindowClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

using Role = AccessibleNode::Role;

AccessibleNode node(Role role, QString name = {}, unsigned states = AccessibleNode::showing,
                    std::vector<AccessibleNode> children = {})
{
    AccessibleNode n;
    n.role = role;
    n.name = std::move(name);
    n.states = states;
    n.children = std::move(children);
    return n;
}

AccessibleNode tab(QString name, bool selected, QStringList actions, QString ref)
{
    AccessibleNode t =
        node(Role::pageTab, std::move(name), AccessibleNode::showing | (selected ? AccessibleNode::selected : 0u));
    t.actions = std::move(actions);
    t.ref = std::move(ref);
    return t;
}

AccessibleNode addressField(Role role, QString text)
{
    AccessibleNode field = node(role, "Address and search bar",
                                AccessibleNode::showing | AccessibleNode::editable | AccessibleNode::singleLine |
                                    AccessibleNode::autocompletes);
    field.text = std::move(text);
    return field;
}

AccessibleNode document(QString url, std::vector<AccessibleNode> children = {})
{
    AccessibleNode doc = node(Role::documentWeb, "page", AccessibleNode::showing, std::move(children));
    doc.text = std::move(url);
    return doc;
}

// Chromium's window as measured: the address field holds the address without its scheme; the
// tab strip shows, a second tab list is hidden and holds no tabs; titles carry notes; only the
// active tab has a document, and its attributes give the whole address.
AccessibleNode chromiumWindow(int selected, QString documentUrl, QString field)
{
    std::vector<AccessibleNode> tabs{
        tab("Alpha notes - Memory usage - 22.6 MB", selected == 1, {"doDefault"}, "c|/tab/1"),
        tab("Beta plans - Audio playing", selected == 2, {"doDefault"}, "c|/tab/2"),
        tab("", selected == 3, {"doDefault"}, "c|/tab/3"),
    };
    std::vector<AccessibleNode> strip{tabs.begin(), tabs.end()};
    strip.push_back(node(Role::pushButton, "New Tab"));
    return node(Role::frame, "Alpha notes - Chromium", AccessibleNode::active | AccessibleNode::showing,
                {node(Role::panel, {}, AccessibleNode::showing,
                      {node(Role::pushButton, "Back"), addressField(Role::entry, std::move(field)),
                       document(std::move(documentUrl)),
                       node(Role::pageTabList, {}, AccessibleNode::showing, std::move(strip))}),
                 node(Role::pageTabList, {}, 0, {node(Role::panel)})});
}

// The same window as a program on the bus shows it: the window and its tabs under the program's
// own name there, so that two windows or two programs never share a key.
AccessibleNode onBus(AccessibleNode window, const QString& service, const QString& windowPath)
{
    const std::function<void(AccessibleNode&)> rename = [&](AccessibleNode& node) {
        if (node.ref.startsWith(QLatin1String("c|"))) node.ref = service + node.ref.mid(1) + windowPath;
        for (AccessibleNode& child : node.children) rename(child);
    };
    rename(window);
    window.ref = service + u'|' + windowPath;
    return window;
}

// Firefox's: one tab list with clean titles and a "switch" action, a combo box as address field
// (its name depends on the search engine) holding the whole address, a document for every tab.
AccessibleNode firefoxWindow()
{
    return node(Role::frame, "Beta plans — Mozilla Firefox", AccessibleNode::active | AccessibleNode::showing,
                {node(Role::pageTabList, {}, AccessibleNode::showing,
                      {tab("Alpha notes", false, {"switch"}, "f|/1"), tab("Beta plans", true, {"switch"}, "f|/2")}),
                 addressField(Role::comboBox, "http://127.0.0.1:8765/beta.html"), document({}, {}),
                 node(Role::filler, {}, AccessibleNode::showing, {document("")})});
}

}  // namespace

TEST(BrowserControllerTest, DisplayHostDropsOnlyALeadingWww)
{
    const QList<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("https://www.example.com/a"), QStringLiteral("example.com")},
        {QStringLiteral("https://awww.example.com"), QStringLiteral("awww.example.com")},
        {QStringLiteral("https://www.www.example.com"), QStringLiteral("www.example.com")},
        {QStringLiteral("https://mail.www.example.com"), QStringLiteral("mail.www.example.com")},
        {QStringLiteral("HTTPS://WWW.Example.COM"), QStringLiteral("example.com")},
        {QStringLiteral("u2"), std::nullopt},
        {QStringLiteral("about:blank"), std::nullopt},
        {QStringLiteral("https://www./"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(BrowserController::displayHost(url), host) << url.value_or("none").toStdString();
}

TEST(BrowserTreeRules, ReadsTabsTitlesAndTheActiveAddress)
{
    const std::optional<BrowserState> chromium = BrowserController::stateFromWindow(
        chromiumWindow(2, "http://127.0.0.1:8765/beta.html", "127.0.0.1:8765/beta.html"));
    ASSERT_TRUE(chromium);
    ASSERT_EQ(chromium->tabs.size(), 3);
    EXPECT_EQ(chromium->tabs[0], (BrowserTab{1, "Alpha notes", std::nullopt, false, "c|/tab/1"}));
    EXPECT_EQ(chromium->tabs[1], (BrowserTab{2, "Beta plans", "http://127.0.0.1:8765/beta.html", true, "c|/tab/2"}));
    EXPECT_EQ(chromium->tabs[2].title, "New Tab");
    EXPECT_EQ(chromium->domain, "127.0.0.1");

    // Without a document address the field's stands in, its hidden scheme put back.
    EXPECT_EQ(BrowserController::stateFromWindow(chromiumWindow(1, "", "/home/user/alpha.html"))->url,
              "file:///home/user/alpha.html");
    EXPECT_EQ(BrowserController::stateFromWindow(chromiumWindow(1, "", "www.docs.test/a?b=1"))->domain, "docs.test");
    // No tab selected: nothing is active and no address is known.
    const std::optional<BrowserState> none = BrowserController::stateFromWindow(chromiumWindow(0, "file:///a", "/a"));
    EXPECT_FALSE(none->url);
    EXPECT_FALSE(std::any_of(none->tabs.cbegin(), none->tabs.cend(), [](const BrowserTab& t) { return t.isActive; }));

    const std::optional<BrowserState> firefox = BrowserController::stateFromWindow(firefoxWindow());
    ASSERT_TRUE(firefox);
    EXPECT_EQ(firefox->tabs.size(), 2);
    EXPECT_EQ(firefox->url, "http://127.0.0.1:8765/beta.html");
    EXPECT_EQ(firefox->tabs[1].title, "Beta plans");
}

TEST(BrowserTreeRules, EachTabKeepsTheAddressItHadInFront)
{
    // Tab 1 in front, then tab 2: tab 1 keeps its address behind, by its key.
    QHash<QString, QString> remembered;
    BrowserState first = *BrowserController::stateFromWindow(chromiumWindow(1, "file:///a.html", "/a.html"));
    EXPECT_EQ(first.tabs[0].key, "c|/tab/1");
    BrowserController::rememberAddresses(first, remembered);
    BrowserState second = *BrowserController::stateFromWindow(chromiumWindow(2, "file:///b.html", "/b.html"));
    BrowserController::rememberAddresses(second, remembered);
    EXPECT_EQ(second.tabs[0].url, "file:///a.html");
    EXPECT_EQ(second.tabs[1].url, "file:///b.html");
    EXPECT_FALSE(second.tabs[2].url) << "never in front";
    EXPECT_EQ(second.url, "file:///b.html") << "the address in front is the front tab's own";

    // The tab in front moved on: its new address replaces the old. One whose address is not
    // readable takes none of the old.
    BrowserState moved = *BrowserController::stateFromWindow(chromiumWindow(1, "file:///c.html", "/c.html"));
    BrowserController::rememberAddresses(moved, remembered);
    EXPECT_EQ(moved.tabs[1].url, "file:///b.html");
    BrowserState unreadable = *BrowserController::stateFromWindow(chromiumWindow(1, "", ""));
    BrowserController::rememberAddresses(unreadable, remembered);
    EXPECT_FALSE(unreadable.tabs[0].url);
    BrowserState back = *BrowserController::stateFromWindow(chromiumWindow(2, "", ""));
    BrowserController::rememberAddresses(back, remembered);
    EXPECT_EQ(back.tabs[0].url, "file:///c.html");

    // A closed tab is forgotten; tabs read by script have no key and take nothing.
    AccessibleNode window = chromiumWindow(2, "", "");
    auto& strip = window.children[0].children[3].children;
    strip.erase(strip.begin());
    BrowserState closed = *BrowserController::stateFromWindow(window);
    BrowserController::rememberAddresses(closed, remembered);
    EXPECT_FALSE(remembered.contains("c|/tab/1"));
    EXPECT_EQ(remembered.size(), 1);
    BrowserState scripted =
        *BrowserController::parseTabList(QStringLiteral("2\x1e"
                                                        "A\x1f"
                                                        "B\x1e"
                                                        "\x1f"
                                                        "https://b.test/"));
    BrowserController::rememberAddresses(scripted, remembered);
    EXPECT_FALSE(scripted.tabs[0].url);
}

// Each tab keeps its address while it lives, whichever window or browser process was read in
// between: a window's read forgets only its own closed tabs.
TEST(BrowserTreeRules, EachTabKeepsItsAddressWhileOtherWindowsAreRead)
{
    TabAddresses addresses;
    const auto read = [&](const QString& service, const QString& window, AccessibleNode tree) {
        BrowserState state = *BrowserController::stateFromWindow(onBus(std::move(tree), service, window));
        addresses.fill(state);
        return state;
    };
    read(":1.5", "/w/1", chromiumWindow(1, "file:///a.html", "/a.html"));
    read(":1.5", "/w/1", chromiumWindow(2, "file:///b.html", "/b.html"));
    // Another window of the same browser, then another browser process, whose tabs sit at the
    // same places on the bus.
    EXPECT_FALSE(read(":1.5", "/w/2", chromiumWindow(2, "file:///x.html", "/x.html")).tabs[0].url);
    EXPECT_FALSE(read(":1.9", "/w/1", chromiumWindow(2, "file:///y.html", "/y.html")).tabs[0].url);

    const BrowserState back = read(":1.5", "/w/1", chromiumWindow(2, "file:///b.html", "/b.html"));
    EXPECT_EQ(back.tabs[0].url, "file:///a.html");
    EXPECT_EQ(back.tabs[1].url, "file:///b.html");
    for (const char* url : {"file:///a.html", "file:///b.html", "file:///x.html", "file:///y.html"})
        EXPECT_TRUE(addresses.holds(QString::fromLatin1(url))) << url;

    // The first tab closes: its address goes, the other windows' stay.
    AccessibleNode closed = chromiumWindow(2, "file:///b.html", "/b.html");
    auto& strip = closed.children[0].children[3].children;
    strip.erase(strip.begin());
    read(":1.5", "/w/1", std::move(closed));
    EXPECT_FALSE(addresses.holds("file:///a.html"));
    EXPECT_TRUE(addresses.holds("file:///x.html"));
    EXPECT_TRUE(addresses.holds("file:///y.html"));

    // The windows read longest ago are let go past the most kept.
    for (int i = 0; i < TabAddresses::kMostWindows; ++i)
        read(":1.7", QStringLiteral("/w/%1").arg(i), chromiumWindow(1, "file:///n.html", "/n.html"));
    EXPECT_FALSE(addresses.holds("file:///x.html"));
    EXPECT_TRUE(addresses.holds("file:///n.html"));
}

TEST(BrowserTreeRules, APageCannotPoseAsTheTabStrip)
{
    // A window whose only tab list is drawn by the page (role="tablist" in the document).
    AccessibleNode window =
        node(Role::frame, "Evil - Chromium", AccessibleNode::active | AccessibleNode::showing,
             {document("https://evil.test/", {node(Role::pageTabList, {}, AccessibleNode::showing,
                                                   {tab("Your bank", true, {"doDefault"}, "c|/evil")})})});
    EXPECT_FALSE(BrowserController::stateFromWindow(window));
    EXPECT_FALSE(BrowserController::tabSwitch(window, 1));
    // Nor can a page field pose as the address field.
    AccessibleNode strip = chromiumWindow(1, "", "");
    strip.children[0].children[1].text.clear();
    strip.children[0].children[2].children.push_back(addressField(Role::entry, "https://evil.test/"));
    EXPECT_FALSE(BrowserController::stateFromWindow(strip)->url);
}

TEST(BrowserTreeRules, SwitchesWithEachBrowsersTabAction)
{
    const AccessibleNode chromium = chromiumWindow(1, "", "");
    const std::optional<BrowserController::TabSwitch> second = BrowserController::tabSwitch(chromium, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ref, "c|/tab/2");
    EXPECT_EQ(second->action, "doDefault");
    EXPECT_EQ(BrowserController::tabSwitch(firefoxWindow(), 1)->action, "switch");
    for (const qint64 index : {qint64(0), qint64(4), qint64(-1), std::numeric_limits<qint64>::max()})
        EXPECT_FALSE(BrowserController::tabSwitch(chromium, index)) << index;
}

TEST(BrowserTreeRules, TitlesAndAddressesAreOutsideText)
{
    const struct {
        QString name;
        QString title;
    } titles[] = {
        {"Alpha notes - Memory usage - 22.6 MB", "Alpha notes"},
        {"Call - Camera recording - Microphone recording", "Call"},
        {"Plan - 2025 - draft", "Plan - 2025 - draft"},           // a dash of the page's own stays
        {QString("A\u202Eb\tc\nd") + QChar(0) + "e", "Ab c de"},  // direction marks, controls, breaks
        {QString(5000, u'x'), QString(AccessibleApps::kMaxText, u'x')},
    };
    for (const auto& [name, title] : titles)
        EXPECT_EQ(BrowserController::tabTitle(name), title) << name.left(40).toStdString();
    // A cut never leaves half a character.
    const QString emoji = QString(AccessibleApps::kMaxText - 1, u'a') + QString::fromUtf8("😀");
    EXPECT_EQ(AccessibleApps::cleanText(emoji).size(), AccessibleApps::kMaxText - 1);

    const struct {
        QString text;
        std::optional<QString> url;
    } addresses[] = {
        {"https://docs.test/a", "https://docs.test/a"},
        {"docs.test/a", "https://docs.test/a"},
        {"/home/u/a b.html", std::nullopt},  // white space: no address field gives that
        {"/home/u/a.html", "file:///home/u/a.html"},
        {"about:blank", "about:blank"},
        {"", std::nullopt},
        {"http://[::1", std::nullopt},
        {QStringLiteral("https://x.test/") + QString(5000, u'a'), std::nullopt},
    };
    for (const auto& [text, url] : addresses)
        EXPECT_EQ(BrowserController::addressFrom(text), url) << text.left(40).toStdString();
}

TEST(BrowserTreeRules, TheWindowReadIsTheOneTitledElseTheActiveOne)
{
    QList<AccessibleNode> windows{node(Role::frame, "Other - Chromium", 0), node(Role::frame, "Docs - Chromium"),
                                  node(Role::frame, "Mail - Chromium", AccessibleNode::active)};
    EXPECT_EQ(AccessibleApps::frontWindow(windows, "Docs - Chromium"), 1);
    EXPECT_EQ(AccessibleApps::frontWindow(windows, "Gone"), 2);
    EXPECT_EQ(AccessibleApps::frontWindow(windows, {}), 2);
    windows[2].states = 0;
    EXPECT_EQ(AccessibleApps::frontWindow(windows, "Gone"), 1);  // the first that shows
    EXPECT_FALSE(AccessibleApps::frontWindow({}, "x"));
}

namespace {

const WindowIdentity kChromium{"Chromium", "chromium", 515};

class BrowserTreeReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner.available = false;
        monitor.setBrowserReading(&scripted, &scheduler.clock());
        monitor.setBrowserTree(&apps);
        monitor.start();
        monitor.richBrowserUpdatesEnabled = true;
    }
    void settle() { QCoreApplication::processEvents(); }

    VirtualScheduler scheduler;
    FakeActiveWindow window;
    FakeBrowserScriptRunner runner;
    ScriptRunnerBrowser scripted{runner};
    FakeAccessibleApps apps;
    FrontmostAppMonitor monitor{&window, &FrontmostAppMonitor::resolveByDesktopEntry};
};

}  // namespace

TEST_F(BrowserTreeReadingTest, DebiansChromiumIsABrowserReadThroughItsTree)
{
    apps.reads[515] = {AccessibleRead::Outcome::read, chromiumWindow(1, "file:///a.html", "/a.html")};
    window.activate(kChromium, "Alpha notes - Chromium");
    ASSERT_TRUE(monitor.app());
    EXPECT_EQ(monitor.app()->bundleID, "org.chromium.Chromium");
    settle();
    ASSERT_EQ(apps.requests.size(), 1);
    EXPECT_EQ(apps.requests[0].processID, 515);
    EXPECT_EQ(apps.requests[0].windowTitle, "Alpha notes - Chromium");
    EXPECT_FALSE(apps.requests[0].withDocuments);
    EXPECT_EQ(apps.followed, 515);
    EXPECT_EQ(monitor.browser().tabs.size(), 3);
    EXPECT_EQ(monitor.browser().url, "file:///a.html");
    EXPECT_TRUE(runner.scripts.isEmpty());

    // A browser that shows nothing inside its windows asks for browser control; an unreadable
    // one keeps the tabs it had.
    QSignalSpy readings(&monitor, &FrontmostAppMonitor::browserTreeReadingChanged);
    apps.reads[515] = {AccessibleRead::Outcome::unreadable, std::nullopt};
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    settle();
    EXPECT_EQ(monitor.browserTreeReading(), BrowserController::TreeReading::unreadable);
    EXPECT_EQ(monitor.browser().tabs.size(), 3);
    apps.reads[515] = {AccessibleRead::Outcome::noTree, std::nullopt};
    monitor.lastBrowserFetch.reset();
    monitor.refreshBrowserState();
    settle();
    EXPECT_EQ(monitor.browserTreeReading(), BrowserController::TreeReading::needsBrowserControl);
    EXPECT_EQ(readings.size(), 2);

    // Changes are told only for the program in front; another app in front follows nothing.
    QSignalSpy changes(&monitor, &FrontmostAppMonitor::browserTreeChanged);
    apps.announce(999);
    apps.announce(515);
    EXPECT_EQ(changes.size(), 1);
    window.activate(WindowIdentity{"Gedit", "gedit", 77}, "notes");
    EXPECT_EQ(apps.followed, 0);
    EXPECT_TRUE(monitor.browser().isEmpty());
}

// The desktop tells of each change and nothing is polled: a browser that comes to the front is
// read, and followed, at once, however soon after the last read of a browser.
TEST_F(BrowserTreeReadingTest, ABrowserThatComesToTheFrontIsReadAtOnce)
{
    apps.reads[515] = {AccessibleRead::Outcome::read, chromiumWindow(1, "file:///a.html", "/a.html")};
    apps.reads[516] = {AccessibleRead::Outcome::read, chromiumWindow(2, "file:///b.html", "/b.html")};
    const struct {
        const char* between;
        std::optional<WindowIdentity> identity;
    } betweens[] = {{"no window", std::nullopt}, {"an editor", WindowIdentity{"Gedit", "gedit", 77}}};
    for (const auto& [between, identity] : betweens) {
        for (const qint32 processID : {515, 516}) {
            const qsizetype before = apps.requests.size();
            window.activate(identity, "notes");
            window.activate(WindowIdentity{"Chromium", "chromium", processID}, "Alpha notes - Chromium");
            settle();
            ASSERT_EQ(apps.requests.size(), before + 1) << "after " << between << ", process " << processID;
            EXPECT_EQ(apps.requests.constLast().processID, processID);
            EXPECT_EQ(apps.followed, processID);
            EXPECT_EQ(monitor.browser().tabs.size(), 3);
        }
    }
}

// A tab that was in front keeps its address, and with it its picture, while another process of the
// browser comes to the front and goes, and while another of its window's tabs closes.
TEST_F(BrowserTreeReadingTest, ATabKeepsItsPictureWhileAnotherBrowserComesAndGoes)
{
    FakeWindowCapturer capturer;
    capturer.onScreen = QList<CapturableWindow>{{9, 515, true, QRectF(0, 0, 1280, 800)}};
    TabThumbnailProvider thumbnails(
        capturer, scheduler.clock(), [&] { return monitor.browser().url; },
        [&](const QString& url) { return monitor.tabAddresses().holds(url); });
    monitor.setBrowserReading(&scripted, &scheduler.clock(), [&](qint32 processID, const std::optional<QString>& url) {
        thumbnails.captureActiveTab(processID, url);
    });
    const auto front = [&](qint32 processID, AccessibleNode tree) {
        apps.reads[processID] = {AccessibleRead::Outcome::read,
                                 onBus(std::move(tree), QStringLiteral(":1.%1").arg(processID), "/w/1")};
        window.activate(WindowIdentity{"Chromium", "chromium", processID}, "Chromium");
        scheduler.advance(TabThumbnailProvider::kSpacing + 0.1);
        monitor.lastBrowserFetch.reset();
        monitor.refreshBrowserState();
        settle();  // the read
        settle();  // the windows to take
        capturer.finishCapture();
    };
    front(515, chromiumWindow(1, "file:///alpha.html", "/alpha.html"));
    ASSERT_TRUE(thumbnails.thumbnail(QStringLiteral("file:///alpha.html")));
    // Beta in front, the third tab closed.
    const auto betaAlone = [] {
        AccessibleNode tree = chromiumWindow(2, "file:///beta.html", "/beta.html");
        auto& strip = tree.children[0].children[3].children;
        strip.erase(strip.begin() + 2);
        return tree;
    };
    front(515, betaAlone());
    front(516, chromiumWindow(2, "file:///gamma.html", "/gamma.html"));
    EXPECT_FALSE(monitor.browser().tabs[0].url) << "another process's tabs are its own";

    front(515, betaAlone());
    ASSERT_EQ(monitor.app()->processID, 515);
    const BrowserTab alpha = monitor.browser().tabs[0];
    EXPECT_EQ(alpha.url, "file:///alpha.html");
    EXPECT_TRUE(thumbnails.thumbnail(alpha.url));
}

TEST_F(BrowserTreeReadingTest, SwitchingReadsTheWindowAfreshAndPressesTheTab)
{
    apps.reads[515] = {AccessibleRead::Outcome::read, chromiumWindow(1, "", "")};
    apps.onPerform = [](const QString& ref, const QString& action) {
        return ref == "c|/tab/2" && action == "doDefault";
    };
    BrowserController::activateTab(apps, 515, "Alpha notes - Chromium", 2);
    settle();
    ASSERT_EQ(apps.performed.size(), 1);
    EXPECT_EQ(apps.performed[0], (QPair<QString, QString>{"c|/tab/2", "doDefault"}));
    BrowserController::activateTab(apps, 515, "Alpha notes - Chromium", 9);  // gone meanwhile
    settle();
    EXPECT_EQ(apps.performed.size(), 1);
}

namespace {

// Debian's Chromium or Firefox on a private accessibility bus, two local pages: the tabs and the
// address as the island reads them, a switch to either tab, and the bus telling of it. The
// browser answers in its own time (slowly on a loaded machine): every step waits for the bus to
// tell of a change before it reads again, and a switch the browser did not act on is asked
// again. All the steps, the browser's start among them, share one allowance that ends well
// before the test runner's own limit (the browser's stop is bounded too), so a browser that is
// too slow fails here with what it did show rather than being killed without a word.
void readAndSwitchTheTabs(AccessibleBrowser::Program program)
{
    const QDeadlineTimer allowance(80000);
    const auto upTo = [&](int ms) { return int(std::min<qint64>(ms, std::max<qint64>(allowance.remainingTime(), 1))); };
    AccessibleBrowser browser({{"alpha.html", "<!doctype html><title>Alpha notes</title><p>alpha"},
                               {"beta.html", "<!doctype html><title>Beta plans</title><p>beta"}},
                              program);
    if (!browser.isRunning()) GTEST_SKIP() << browser.error().toStdString();
    std::unique_ptr<AccessibleApps> apps = AccessibleApps::create();
    ASSERT_TRUE(apps->isAvailable());
    // Followed from the start, as the island follows a browser it finds in front: the browser
    // has not joined the bus yet; the bus tells when it joins, and of every change after.
    QSignalSpy changes(apps.get(), &AccessibleApps::changed);
    int changesTold = 0;
    apps->follow(browser.processID());
    // Waits for the bus to tell of a change (a browser that tells nothing more is read again
    // after a while all the same).
    const auto nextChange = [&] {
        (void)QTest::qWaitFor([&] { return !changes.isEmpty(); }, upTo(3000));
        changesTold += int(changes.size());
        changes.clear();
    };

    // One read, answered or given up on; an answer that comes after goes nowhere. How each
    // read went is counted for the failure's message.
    QMap<int, int> readings;
    const auto read = [&] {
        std::optional<BrowserState> state;
        bool answered = false;
        QObject context;
        BrowserController::readState(*apps, browser.processID(), QString(), &context,
                                     [&](std::optional<BrowserState> s, BrowserController::TreeReading reading) {
                                         state = std::move(s);
                                         answered = true;
                                         ++readings[int(reading)];
                                     });
        (void)QTest::qWaitFor([&] { return answered; }, upTo(10000));
        return state;
    };
    const auto shows = [](const std::optional<BrowserState>& state, int active, const QUrl& url) {
        return state && state->tabs.size() == 2 && state->tabs[0].title == "Alpha notes" &&
               state->tabs[1].title == "Beta plans" && state->tabs[active].isActive &&
               !state->tabs[1 - active].isActive && state->url == url.toString();
    };
    std::optional<BrowserState> state;
    // The browser joins the bus and loads both pages in its own time.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            state = read();
            if (shows(state, 0, browser.pageUrl("alpha.html"))) return true;
            nextChange();
            return false;
        },
        upTo(65000)))
        << "tabs read: " << (state ? state->tabs.size() : -1) << "; reads read, needing browser control, "
        << "unreadable: " << readings.value(0) << ", " << readings.value(1) << ", " << readings.value(2);
    ASSERT_TRUE(state && state->tabs.size() == 2);
    EXPECT_EQ(state->tabs[0].title, "Alpha notes");
    EXPECT_TRUE(state->tabs[0].isActive);
    EXPECT_EQ(state->url, browser.pageUrl("alpha.html").toString());

    // The reader's questions go one after another: once a read answered, the browser has been
    // told which events to send.
    changes.clear();
    changesTold = 0;
    const auto switchTo = [&](int index, const QString& fileName) {
        return QTest::qWaitFor(
            [&] {
                BrowserController::activateTab(*apps, browser.processID(), QString(), index);
                nextChange();
                state = read();
                return shows(state, index - 1, browser.pageUrl(fileName));
            },
            upTo(30000));
    };
    EXPECT_TRUE(switchTo(2, "beta.html")) << "the second tab did not come to the front";
    EXPECT_GT(changesTold, 0) << "the bus told of no change";
    EXPECT_TRUE(switchTo(1, "alpha.html")) << "the first tab did not come back to the front";
    apps->follow(0);
    apps.reset();
}

}  // namespace

TEST(BrowserTreeOnChromium, ReadsAndSwitchesTheTabsOfARealBrowser)
{
    readAndSwitchTheTabs(AccessibleBrowser::Program::chromium);
}

TEST(BrowserTreeOnFirefox, ReadsAndSwitchesTheTabsOfARealBrowser)
{
    readAndSwitchTheTabs(AccessibleBrowser::Program::firefox);
}

// The carousel's picture of the tab in front, taken from Chromium's own window under a window
// manager: the page's colour, at the carousel's size, kept under the page's address.
TEST(BrowserTreeOnChromium, PicturesTheTabInFront)
{
    AccessibleBrowser chromium(
        {{"green.html", "<!doctype html><title>Green</title><body style='background:#10c040;margin:0'>"}},
        AccessibleBrowser::Program::chromium);
    if (!chromium.isRunning()) GTEST_SKIP() << chromium.error().toStdString();
    PrivateWindowManager manager(chromium.displayName());
    if (!manager.isRunning()) GTEST_SKIP() << manager.error().toStdString();
    X11WindowCapturer capturer(chromium.displayName());
    ASSERT_TRUE(capturer.isAvailable());
    VirtualScheduler scheduler;
    const QString url = chromium.pageUrl("green.html").toString();
    TabThumbnailProvider thumbnails(capturer, scheduler.clock(), [&] { return std::optional(url); });

    // The browser draws its window in its own time: it is taken again until the page shows.
    const auto pageShows = [&] {
        const std::optional<QImage> picture = thumbnails.thumbnail(url);
        if (!picture) return false;
        const QColor middle = picture->pixelColor(picture->width() / 2, picture->height() * 3 / 4);
        return std::abs(middle.red() - 0x10) < 8 && std::abs(middle.green() - 0xc0) < 8 &&
               std::abs(middle.blue() - 0x40) < 8;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            scheduler.advance(TabThumbnailProvider::kSpacing + 0.1);
            thumbnails.captureActiveTab(qint32(chromium.processID()), url);
            return QTest::qWaitFor(pageShows, 1000);
        },
        90000))
        << "pictures kept: " << thumbnails.count();
    ASSERT_TRUE(thumbnails.thumbnail(url));
    EXPECT_EQ(thumbnails.thumbnail(url)->width(), TabThumbnailProvider::kWidth);
    EXPECT_EQ(thumbnails.count(), 1);
}

namespace {

// The island's own path from the window in front to the tabs shown: the window manager's active
// window, the monitor capturing its app and process, the tabs read on the accessibility bus and
// read again whenever the browser tells of a change (as the expanded skin does).
class FrontBrowser {
public:
    explicit FrontBrowser(AccessibleBrowser& browser)
        : manager_(browser.displayName())
        , client_(browser.displayName())
        , activeWindow_(browser.displayName())
        , windows_(browser.displayName())
        , apps_(AccessibleApps::create())
    {
        monitor_.setBrowserReading(&scripted_, &scheduler_.clock());
        monitor_.setBrowserTree(apps_.get());
        monitor_.richBrowserUpdatesEnabled = true;
        QObject::connect(&monitor_, &FrontmostAppMonitor::browserTreeChanged, &monitor_, [this] {
            monitor_.lastBrowserFetch.reset();
            monitor_.refreshBrowserState();
        });
        scripts_.available = false;
    }
    ~FrontBrowser()
    {
        monitor_.stop();
        monitor_.setBrowserTree(nullptr);
    }

    QString error() const { return manager_.isRunning() ? QString() : manager_.error(); }
    // At most `ms`, and never past the allowance all the test's waits share: it ends well
    // before the test runner's own limit, the browsers' stops included.
    int upTo(int ms) const { return int(std::min<qint64>(ms, std::max<qint64>(allowance_.remainingTime(), 1))); }
    FrontmostAppMonitor& monitor() { return monitor_; }
    AccessibleApps& apps() { return *apps_; }
    // Pictures the tab in front after each read into `thumbnails`, as the island does.
    void pictureTabs(TabThumbnailProvider& thumbnails)
    {
        monitor_.setBrowserReading(&scripted_, &scheduler_.clock(),
                                   [this, &thumbnails](qint32 processID, const std::optional<QString>& url) {
                                       ++tabReads_;
                                       thumbnails.captureActiveTab(processID, url);
                                   });
    }
    const Clock& clock() const { return scheduler_.clock(); }
    // Reads the tabs again once the pictures' spacing has passed, as the open skin does while the
    // browser changes, and waits for the read (one at a time: the bus answers reads in turn).
    void readAgain()
    {
        scheduler_.advance(TabThumbnailProvider::kSpacing + 0.1);
        const int before = tabReads_;
        monitor_.lastBrowserFetch.reset();
        monitor_.refreshBrowserState();
        (void)QTest::qWaitFor([&] { return tabReads_ > before; }, upTo(5000));
    }
    // Starts the monitor once a window of process `processID` is in front, as the island starts
    // with whatever is in front; false when no such window came to the front.
    bool startWithFront(qint64 processID)
    {
        if (!waitForWindowInFront(processID, upTo(60000))) return false;
        monitor_.start();
        return true;
    }
    // The first window of the process `processID` the window manager lists.
    std::optional<std::uint32_t> windowOf(qint64 processID)
    {
        for (const ListedWindow& window : windows_.windows()) {
            if (window.identity.processID == processID) return window.id;
        }
        return std::nullopt;
    }
    bool waitForWindowInFront(qint64 processID, int ms)
    {
        return QTest::qWaitFor(
            [&] {
                const std::optional<std::uint32_t> window = windowOf(processID);
                return window && client_.activeWindow() == *window;
            },
            ms);
    }
    void bringToFront(qint64 processID)
    {
        if (const std::optional<std::uint32_t> window = windowOf(processID)) client_.requestActivation(*window);
    }
    // Whether the skin shows exactly these tab titles, read from process `processID`.
    bool shows(qint64 processID, const QStringList& titles) const
    {
        if (!monitor_.app() || monitor_.app()->processID != processID) return false;
        QStringList shown;
        for (const BrowserTab& tab : monitor_.browser().tabs) shown.append(tab.title);
        return shown == titles;
    }
    QString describe() const
    {
        QStringList shown;
        for (const BrowserTab& tab : monitor_.browser().tabs) shown.append(tab.title);
        return QStringLiteral("process %1, reading %2, tabs [%3]")
            .arg(monitor_.app() ? monitor_.app()->processID : 0)
            .arg(int(monitor_.browserTreeReading()))
            .arg(shown.join(u','));
    }

private:
    QDeadlineTimer allowance_{70000};
    int tabReads_ = 0;
    PrivateWindowManager manager_;
    TestWindowClient client_;
    X11ActiveWindow activeWindow_;
    X11WindowList windows_;
    std::unique_ptr<AccessibleApps> apps_;
    VirtualScheduler scheduler_;
    FakeBrowserScriptRunner scripts_;
    ScriptRunnerBrowser scripted_{scripts_};
    // Debian's Chromium as the desktop knows it, by its installed entry.
    FrontmostAppMonitor monitor_{&activeWindow_, &FrontmostAppMonitor::resolveByDesktopEntry};
};

const QList<std::pair<QString, QByteArray>> kWorkPages{
    {"alpha.html", "<!doctype html><title>Alpha notes</title><p>alpha"},
    {"beta.html", "<!doctype html><title>Beta plans</title><p>beta"}};
const QStringList kWorkTitles{"Alpha notes", "Beta plans"};

}  // namespace

// Two Chromium processes (two profiles), each window in front in turn: the skin shows the tabs of
// the one in front, and starts with the one in front when the island starts after it.
TEST(BrowserTreeOnChromium, FollowsTheBrowserProcessInFront)
{
    AccessibleBrowser browser(kWorkPages, AccessibleBrowser::Program::chromium);
    if (!browser.isRunning()) GTEST_SKIP() << browser.error().toStdString();
    FrontBrowser front(browser);
    if (!front.error().isEmpty()) GTEST_SKIP() << front.error().toStdString();
    ASSERT_TRUE(front.startWithFront(browser.processID())) << "the browser's window did not show";
    EXPECT_TRUE(QTest::qWaitFor([&] { return front.shows(browser.processID(), kWorkTitles); }, front.upTo(60000)))
        << front.describe().toStdString();

    const qint64 other = browser.startAnother({{"gamma.html", "<!doctype html><title>Gamma home</title><p>gamma"}});
    ASSERT_GT(other, 0);
    ASSERT_TRUE(front.waitForWindowInFront(other, front.upTo(60000)))
        << "the second browser's window did not come to the front";
    EXPECT_TRUE(QTest::qWaitFor([&] { return front.shows(other, {"Gamma home"}); }, front.upTo(60000)))
        << front.describe().toStdString();

    front.bringToFront(browser.processID());
    ASSERT_TRUE(front.waitForWindowInFront(browser.processID(), front.upTo(30000)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return front.shows(browser.processID(), kWorkTitles); }, front.upTo(30000)))
        << front.describe().toStdString();
}

// Chromium started before browser control was granted shows nothing of itself on the bus, and
// the skin asks for browser control; the user quits it and starts it again, as the skin then
// asks: its tabs come back on the skin with its new window, without another window coming to the
// front meanwhile.
TEST(BrowserTreeOnChromium, FollowsTheBrowserStartedAgain)
{
    AccessibleBrowser browser(kWorkPages, AccessibleBrowser::Program::chromiumWithoutControl);
    if (!browser.isRunning()) GTEST_SKIP() << browser.error().toStdString();
    FrontBrowser front(browser);
    if (!front.error().isEmpty()) GTEST_SKIP() << front.error().toStdString();
    ASSERT_TRUE(front.startWithFront(browser.processID())) << "the browser's window did not show";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return front.monitor().browserTreeReading() == BrowserController::TreeReading::needsBrowserControl; },
        front.upTo(20000)))
        << front.describe().toStdString();

    const qint64 before = browser.processID();
    ASSERT_TRUE(browser.restart());
    ASSERT_TRUE(front.waitForWindowInFront(browser.processID(), front.upTo(60000)))
        << "the restarted browser's window did not show";
    EXPECT_TRUE(QTest::qWaitFor([&] { return front.shows(browser.processID(), kWorkTitles); }, front.upTo(60000)))
        << front.describe().toStdString() << " (before the restart: process " << before << ")";
}

// Chromium's tab in front is pictured; another tab comes to the front, a third tab closes, a
// second Chromium comes to the front and goes: the first tab still shows its page's picture.
TEST(BrowserTreeOnChromium, KeepsATabsPictureWhileItsTabLives)
{
    const QList<std::pair<QString, QByteArray>> pages{
        {"alpha.html", "<!doctype html><title>Alpha notes</title><body style='background:#10c040'>alpha"},
        {"beta.html", "<!doctype html><title>Beta plans</title><p>beta"},
        {"gamma.html", "<!doctype html><title>Gamma home</title><p>gamma"}};
    AccessibleBrowser browser(pages, AccessibleBrowser::Program::chromium);
    if (!browser.isRunning()) GTEST_SKIP() << browser.error().toStdString();
    FrontBrowser front(browser);
    if (!front.error().isEmpty()) GTEST_SKIP() << front.error().toStdString();
    X11WindowCapturer capturer(browser.displayName());
    ASSERT_TRUE(capturer.isAvailable());
    FrontmostAppMonitor& monitor = front.monitor();
    TabThumbnailProvider thumbnails(
        capturer, front.clock(), [&] { return monitor.browser().url; },
        [&](const QString& url) { return monitor.tabAddresses().holds(url); });
    front.pictureTabs(thumbnails);
    const QString alpha = browser.pageUrl("alpha.html").toString();
    const qint64 first = browser.processID();
    // Whether the skin shows `titles` of the first browser, tab `active` in front, alpha's tab
    // with its address and picture; the tabs are read again meanwhile.
    const auto showsAlphaPictured = [&](const QStringList& titles, int active) {
        return QTest::qWaitFor(
            [&] {
                front.readAgain();
                if (!front.shows(first, titles)) return false;
                const QList<BrowserTab>& tabs = monitor.browser().tabs;
                return tabs[active].isActive && tabs[0].url == alpha && thumbnails.thumbnail(tabs[0].url);
            },
            front.upTo(60000));
    };

    ASSERT_TRUE(front.startWithFront(first)) << "the browser's window did not show";
    ASSERT_TRUE(showsAlphaPictured({"Alpha notes", "Beta plans", "Gamma home"}, 0)) << front.describe().toStdString();
    BrowserController::activateTab(front.apps(), first, QString(), 2);
    ASSERT_TRUE(showsAlphaPictured({"Alpha notes", "Beta plans", "Gamma home"}, 1)) << front.describe().toStdString();

    // The third tab closes by its own button. A read past its budget on a loaded machine is asked again.
    AccessibleRead read;
    QObject context;
    bool answered = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (answered && read.ok()) return true;
            if (answered) {
                answered = false;
                front.apps().readFrontWindow({first, monitor.windowTitle().value_or(QString()), false}, &context,
                                             [&](AccessibleRead r) {
                                                 read = std::move(r);
                                                 answered = true;
                                             });
            }
            return false;
        },
        front.upTo(20000)))
        << "read: " << int(read.outcome);
    const AccessibleNode* strip = BrowserWindowTree::tabStrip(*read.window);
    ASSERT_TRUE(strip);
    const AccessibleNode* close = BrowserWindowTree::tabsOf(*strip).at(2)->find([](const AccessibleNode& node) {
        return node.role == Role::pushButton && node.name == "Close" && node.actions.contains("press");
    });
    ASSERT_TRUE(close);
    front.apps().perform(close->ref, "press", &context, {});
    ASSERT_TRUE(showsAlphaPictured({"Alpha notes", "Beta plans"}, 1)) << front.describe().toStdString();

    const qint64 other = browser.startAnother({{"delta.html", "<!doctype html><title>Delta</title><p>delta"}});
    ASSERT_GT(other, 0);
    ASSERT_TRUE(front.waitForWindowInFront(other, front.upTo(60000)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return front.shows(other, {"Delta"}); }, front.upTo(60000)))
        << front.describe().toStdString();

    front.bringToFront(first);
    ASSERT_TRUE(front.waitForWindowInFront(first, front.upTo(30000)));
    EXPECT_TRUE(showsAlphaPictured({"Alpha notes", "Beta plans"}, 1)) << front.describe().toStdString();
}
