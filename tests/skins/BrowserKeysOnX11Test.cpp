#include "skins/BrowserKeys.h"

#include "foundation/VirtualScheduler.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11WindowKeystrokes.h"
#include "skins/BrowserBookmarks.h"
#include "support/ManagedDesktopTest.h"
#include "platform/fakes/FakeActiveWindow.h"

#include <gtest/gtest.h>

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

using Press = KeyPressRecorder::Press;

// The browser's shortcuts on a private display under a real window manager: a window of
// another client, named as the browser's process, records the keys it receives.
class BrowserKeysOnX11Test : public ManagedDesktopTest {
protected:
    static constexpr qint32 kBrowserPid = 4242;

    void SetUp() override
    {
        ManagedDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        activeWindow.emplace(server.displayName());
        keystrokes.emplace(server.displayName());
        ASSERT_TRUE(activeWindow->isAvailable() && keystrokes->isAvailable());
        keys.emplace(&*activeWindow, &*keystrokes, scheduler);
        other = open("XTerm", kBrowserPid + 1, u"Terminal"_qs);
        browser = open("Google-chrome", kBrowserPid, u"Docs - Google Chrome"_qs);
    }

    xcb_window_t open(const QByteArray& wmClass, qint32 pid, const QString& title)
    {
        const xcb_window_t window = openManaged(wmClass, pid, title);
        bringToFront(window);
        return window;
    }
    void bringToFront(xcb_window_t window)
    {
        ManagedDesktopTest::bringToFront(window);
        // The layer has followed the change too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow->windowID() == window; }, 5000));
    }

    std::optional<X11ActiveWindow> activeWindow;
    std::optional<X11WindowKeystrokes> keystrokes;
    VirtualScheduler scheduler;
    std::optional<BrowserKeys> keys;
    xcb_window_t browser = XCB_WINDOW_NONE;
    xcb_window_t other = XCB_WINDOW_NONE;
};

}  // namespace

TEST_F(BrowserKeysOnX11Test, NewTabAndAddBookmarkReachTheBrowser)
{
    std::optional<bool> sent;
    keys->press(kBrowserPid, BrowserKeys::newTab(), [&](bool answer) { sent = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.has_value(); }, 5000));
    EXPECT_EQ(sent, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->presses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder->presses, (QList<Press>{{browser, XKB_KEY_t, XCB_MOD_MASK_CONTROL}}));

    // The bookmark button: Ctrl+D, then Return 0.32 s later.
    QTemporaryDir config;
    BrowserBookmarks::Desktop desktop;
    desktop.configHome = config.path();
    BrowserBookmarks bookmarks(&*keys, scheduler, desktop);
    bookmarks.addCurrent(kBrowserPid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->presses.size() == 2; }, 5000));
    EXPECT_EQ(recorder->presses.back(), (Press{browser, XKB_KEY_d, XCB_MOD_MASK_CONTROL}));
    QTest::qWait(50);
    scheduler.advance(0.33);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->presses.size() == 3; }, 5000));
    EXPECT_EQ(recorder->presses.back(), (Press{browser, XKB_KEY_Return, 0}));
    EXPECT_EQ(client->activeWindow(), browser);
}

TEST_F(BrowserKeysOnX11Test, NothingGoesOnceFocusMovedElsewhere)
{
    QTemporaryDir config;
    BrowserBookmarks::Desktop desktop;
    desktop.configHome = config.path();
    BrowserBookmarks bookmarks(&*keys, scheduler, desktop);
    bookmarks.addCurrent(kBrowserPid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->presses.size() == 1; }, 5000));
    // A window of another program comes to the front before the Return.
    bringToFront(other);
    QTest::qWait(50);
    scheduler.advance(0.33);
    std::optional<bool> sent;
    keys->press(kBrowserPid, BrowserKeys::newTab(), [&](bool answer) { sent = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.has_value(); }, 5000));
    EXPECT_EQ(sent, false);
    QTest::qWait(100);
    EXPECT_EQ(recorder->presses, (QList<Press>{{browser, XKB_KEY_d, XCB_MOD_MASK_CONTROL}}));
    // The front was not taken back for the browser.
    EXPECT_EQ(client->activeWindow(), other);
}

TEST_F(BrowserKeysOnX11Test, AStaleViewOfTheFrontNeverRaisesTheBrowser)
{
    // The island still believes the browser in front while another window already took it.
    FakeActiveWindow stale;
    stale.activate(WindowIdentity{"Google-chrome", "google-chrome", kBrowserPid}, u"Docs"_qs, browser);
    bringToFront(other);
    BrowserKeys staleKeys(&stale, &*keystrokes, scheduler);
    std::optional<bool> sent;
    staleKeys.press(kBrowserPid, BrowserKeys::reload(), [&](bool answer) { sent = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.has_value(); }, 5000));
    EXPECT_EQ(sent, false);
    EXPECT_TRUE(recorder->presses.isEmpty());
    EXPECT_EQ(client->activeWindow(), other);
}
