#include "platform/x11/X11ActiveWindow.h"

#include "support/PrivateXServer.h"
#include "support/TestWindowClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint32 kOtherPid = 4242;

class X11ActiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
        client.emplace(server.displayName());
        ASSERT_TRUE(client->isOpen());
        layer.emplace(server.displayName());
        ASSERT_TRUE(layer->isAvailable());
        screen = QRect(QPoint(0, 0), client->screenSize());
    }

    // Makes a window active and waits until the layer follows it.
    xcb_window_t activate(const TestWindowClient::Window& window, bool asCardinal = false)
    {
        const xcb_window_t id = client->create(window);
        client->activate(id, asCardinal);
        const QString wanted = QString::fromLatin1(window.wmClass);
        EXPECT_TRUE(QTest::qWaitFor([&] { return layer->identity() && layer->identity()->wmClass == wanted; }, 5000));
        return id;
    }

    PrivateXServer server;
    std::optional<TestWindowClient> client;
    std::optional<X11ActiveWindow> layer;
    QRect screen;
};

TEST_F(X11ActiveWindowTest, FollowsTheActiveWindowWhateverTypeNamesIt)
{
    QSignalSpy changes(&*layer, &ActiveWindow::activeWindowChanged);
    for (const bool asCardinal : {false, true}) {
        const QByteArray wmClass = asCardinal ? "XLogo" : "Google-chrome";
        activate({.wmClass = wmClass, .pid = kOtherPid, .title = "  New Tab  "}, asCardinal);
        EXPECT_EQ(layer->identity(),
                  (WindowIdentity{QString::fromLatin1(wmClass), QString::fromLatin1(wmClass.toLower()), kOtherPid}));
        EXPECT_EQ(layer->title(), QStringLiteral("  New Tab  "));
    }
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(X11ActiveWindowTest, TitleFollowsRenamesAndFallsBackToTheOldName)
{
    const xcb_window_t window = activate({.wmClass = "Code", .pid = kOtherPid});
    EXPECT_EQ(layer->title(), std::nullopt);
    QSignalSpy titles(&*layer, &ActiveWindow::titleChanged);

    client->setProperty(window, "WM_NAME", XCB_ATOM_STRING, 8, "caf\xe9");
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles.size() == 1; }, 5000));
    EXPECT_EQ(layer->title(), QStringLiteral(u"caf\u00e9"));

    // An older client's title in COMPOUND_TEXT, as Xlib writes Greek.
    client->setProperty(window, "WM_NAME", client->atom("COMPOUND_TEXT"), 8, "\x1b-F\xe1\xe2\xe3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles.size() == 2; }, 5000));
    EXPECT_EQ(layer->title(), QStringLiteral(u"\u03b1\u03b2\u03b3"));

    client->setTitle(window, QStringLiteral("main.cpp \u2014 project"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles.size() == 3; }, 5000));
    EXPECT_EQ(layer->title(), QStringLiteral("main.cpp \u2014 project"));

    client->setProperty(window, "_NET_WM_NAME", client->atom("UTF8_STRING"), 8, QByteArray(70000, 'y'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles.size() == 4; }, 5000));
    EXPECT_EQ(layer->title()->size(), WindowProperties::kMaxTitleLength);
}

TEST_F(X11ActiveWindowTest, OddAndVanishedWindowsAreSkippedQuietly)
{
    // A window that is gone before anyone reads it, then one with a broken class and pid.
    const xcb_window_t gone = client->create({.wmClass = "Gone"});
    client->destroy(gone);
    client->activate(gone);
    const xcb_window_t odd = client->create({});
    client->setProperty(odd, "WM_CLASS", XCB_ATOM_STRING, 8, "instance-only");
    client->setProperty(odd, "_NET_WM_PID", XCB_ATOM_STRING, 8, "4242");
    client->activate(odd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->identity().has_value(); }, 5000));
    EXPECT_EQ(layer->identity(), (WindowIdentity{"", "instance-only", 0}));
    EXPECT_FALSE(layer->frontWindowCoversAScreen());

    client->activate(XCB_WINDOW_NONE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layer->identity(); }, 5000));
    EXPECT_TRUE(layer->isAvailable());
}

TEST_F(X11ActiveWindowTest, CoverMeansEachSideWithinThreePixelsOfAScreen)
{
    const struct {
        const char* name;
        QRect geometry;
        qint32 pid;
        bool covers;
    } cases[] = {
        {"exactly the screen", screen, kOtherPid, true},
        {"two pixels short each way", screen.adjusted(1, 1, -1, -1), kOtherPid, true},
        {"three pixels narrower", screen.adjusted(0, 0, -3, 0), kOtherPid, false},
        {"three pixels lower", screen.adjusted(0, 0, 0, -3), kOtherPid, false},
        {"a window of ours", screen, qint32(QCoreApplication::applicationPid()), false},
        {"without a pid", screen, 0, true},
    };
    for (const auto& c : cases) {
        const xcb_window_t window = client->create(
            {.wmClass = c.name, .pid = c.pid > 0 ? std::optional(c.pid) : std::nullopt, .geometry = c.geometry});
        client->activate(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return layer->identity() && layer->identity()->wmClass == c.name; }, 5000));
        EXPECT_EQ(layer->frontWindowCoversAScreen(), c.covers) << c.name;
        client->destroy(window);
    }
}

TEST_F(X11ActiveWindowTest, CoverCountsTheFrameAndTheAppsOtherWindows)
{
    const xcb_window_t framed = activate({.wmClass = "Framed", .pid = kOtherPid, .geometry = {4, 24, 1432, 872}});
    EXPECT_FALSE(layer->frontWindowCoversAScreen());
    QSignalSpy coverage(&*layer, &ActiveWindow::coverageMayHaveChanged);
    client->setFrameExtents(framed, 4, 4, 24, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coverage.isEmpty(); }, 5000));
    EXPECT_TRUE(layer->frontWindowCoversAScreen());

    // A dialog of the same app in front of its full-screen window still leaves the screen
    // covered; another app's full-screen window does not count.
    const xcb_window_t fullOther = client->create({.wmClass = "Other", .pid = kOtherPid + 1, .geometry = screen});
    const xcb_window_t fullSame = client->create({.wmClass = "Same", .pid = kOtherPid + 2, .geometry = screen});
    const xcb_window_t dialog = client->create({.wmClass = "Same", .pid = kOtherPid + 2});
    client->setStacking({framed, fullOther, fullSame, dialog});
    client->activate(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->identity()->processID == kOtherPid + 2; }, 5000));
    EXPECT_TRUE(layer->frontWindowCoversAScreen());

    client->setGeometry(fullSame, {0, 0, 800, 600});
    client->setStacking({framed, fullOther, dialog});
    EXPECT_FALSE(layer->frontWindowCoversAScreen());
    (void)fullOther;
}

TEST_F(X11ActiveWindowTest, ReportsGeometryAndDesktopChanges)
{
    const xcb_window_t window = activate({.wmClass = "Browser", .pid = kOtherPid});
    QSignalSpy coverage(&*layer, &ActiveWindow::coverageMayHaveChanged);
    QSignalSpy desktops(&*layer, &ActiveWindow::currentDesktopChanged);
    client->setGeometry(window, screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coverage.isEmpty(); }, 5000));
    EXPECT_TRUE(layer->frontWindowCoversAScreen());

    client->setCurrentDesktop(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktops.size() == 1; }, 5000));
}

// Under a real window manager: frames around the windows, activation and full screen asked of
// it as programs ask.
TEST_F(X11ActiveWindowTest, FollowsAWindowManagersFramesAndFullScreen)
{
    QProcess openbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.displayName()));
    openbox.setProcessEnvironment(environment);
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!openbox.waitForStarted(5000)) GTEST_SKIP() << "openbox did not start (is it installed?)";
    const auto stopOpenbox = qScopeGuard([&] {
        openbox.terminate();
        openbox.waitForFinished(5000);
    });
    // The work area is published once the window manager has started up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->hasProperty(client->root(), "_NET_WORKAREA"); }, 15000));

    // A real program's window, which the window manager frames and activates as it maps it.
    QProcess xlogo;
    xlogo.setProcessEnvironment(environment);
    xlogo.start(QStringLiteral("xlogo"), {QStringLiteral("-name"), QStringLiteral("browser")});
    if (!xlogo.waitForStarted(5000)) GTEST_SKIP() << "xlogo did not start (is it installed?)";
    const auto stopXlogo = qScopeGuard([&] {
        xlogo.kill();
        xlogo.waitForFinished(5000);
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return layer->identity() && layer->identity()->wmInstance == "browser"; }, 15000));
    EXPECT_EQ(layer->identity()->wmClass, QStringLiteral("XLogo"));
    EXPECT_FALSE(layer->frontWindowCoversAScreen());
    const xcb_window_t window = client->activeWindow();

    // Each way the change is reported, not only found by asking.
    QSignalSpy coverage(&*layer, &ActiveWindow::coverageMayHaveChanged);
    client->requestFullscreen(window, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coverage.isEmpty() && layer->frontWindowCoversAScreen(); }, 5000));
    coverage.clear();
    client->requestFullscreen(window, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coverage.isEmpty() && !layer->frontWindowCoversAScreen(); }, 5000));
}

TEST(X11ActiveWindowUnavailableTest, FollowsXWaylandInAWaylandSessionAndNothingWithoutADisplay)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const auto restore = qScopeGuard([&] {
        qputenv("DISPLAY", display);
        qputenv("XDG_SESSION_TYPE", session);
        qputenv("WAYLAND_DISPLAY", wayland);
    });
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", server.displayName());
    qputenv("XDG_SESSION_TYPE", "x11");
    EXPECT_TRUE(ActiveWindow::create()->isAvailable());
    // XWayland's windows are followed: the X11 clients in front.
    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_TRUE(ActiveWindow::create()->isAvailable());
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(ActiveWindow::create()->isAvailable());
}

TEST(X11ActiveWindowUnavailableTest, NoDisplayIsUnavailable)
{
    X11ActiveWindow layer(":987654");
    EXPECT_FALSE(layer.isAvailable());
    EXPECT_FALSE(layer.identity());
    EXPECT_FALSE(layer.frontWindowCoversAScreen());
}

}  // namespace
