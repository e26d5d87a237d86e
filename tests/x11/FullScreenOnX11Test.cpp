#include "x11/IslandOnX11.h"

#include "platform/x11/X11ActiveWindow.h"
#include "support/TestWindowClient.h"
#include "platform/fakes/FakePointerMonitor.h"
#include "platform/fakes/FakePanelWindowSystem.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The island on a real display with "hide in full screen" on, following the real window in
// front: another program's window as large as the screen takes the panel off the screen, and
// the first window back in front brings it back.
TEST(FullScreenOnX11, AScreenSizedWindowInFrontUnmapsThePanelUntilAnotherComesToTheFront)
{
    if (!IslandOnX11::xServer()) GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
    const QByteArray display = IslandOnX11::xServer()->displayName();
    TestWindowClient desk(display);
    ASSERT_TRUE(desk.isOpen());
    X11ActiveWindow front(display);
    ASSERT_TRUE(front.isAvailable());

    AppModelHarness h;
    AppModel::Platform platform = h.platform();
    platform.services.activeWindow = &front;
    AppModel model(h.settings, h.scheduler, platform);
    h.settings.setHideInFullscreen(true);
    FakePanelWindowSystem windowSystem;
    FakePointerMonitor pointer;
    IslandPanelController controller(model, h.scheduler, windowSystem, pointer, std::nullopt);
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.panel()));
    const xcb_window_t panel = static_cast<xcb_window_t>(controller.panel().winId());

    const xcb_window_t first = desk.create({.wmClass = "Terminal", .pid = 4242});
    desk.activate(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return front.identity() && front.identity()->wmClass == "Terminal"; }, 5000));
    EXPECT_TRUE(desk.isViewable(panel));

    const xcb_window_t video =
        desk.create({.wmClass = "XLogo", .pid = 4243, .geometry = QRect(QPoint(0, 0), desk.screenSize())});
    desk.activate(video, true);  // as xprop writes it
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desk.isViewable(panel); }, 5000));

    desk.activate(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.isViewable(panel); }, 5000));
    EXPECT_EQ(controller.panel().windowOpacity(), 1.0);

    desk.activate(XCB_WINDOW_NONE);
    desk.destroy(video);
    desk.destroy(first);
}

}  // namespace
