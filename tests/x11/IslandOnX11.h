#pragma once

#include "platform/PanelWindowSystem.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerMonitor.h"
#include "shell/kit/FrameTicker.h"
#include "shell/island/IslandPanel.h"
#include "shell/stage/IslandPanelController.h"
#include "support/AppModelHarness.h"
#include "support/PassFrames.h"
#include "support/PrivateXServer.h"
#include "support/XTestPointer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

// The island's panel on a private X server, with the real window system and pointer monitor,
// and the test's hand on the pointer (XTest). The model runs on the virtual clock.
class IslandOnX11 : public ::testing::Test {
public:
    // The test program's X server, started before Qt; null when it could not start.
    static PrivateXServer* xServer();
    static QString xServerError();

    // The screen's pixels in `rect` as the X server reads them back (a compositor's picture,
    // where one runs).
    static QImage screenPixels(X11Connection& x, const QRect& rect)
    {
        xcb_connection_t* c = x.get();
        const auto image = X11Connection::reply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), std::int16_t(rect.x()), std::int16_t(rect.y()),
                          std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4) return {};
        return QImage(xcb_get_image_data(image.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
    }

    // Whether a compositing manager holds the screen's compositor selection.
    static bool compositorRuns(X11Connection& x)
    {
        xcb_connection_t* c = x.get();
        const auto owner = X11Connection::reply(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x.atom("_NET_WM_CM_S0")), nullptr));
        return owner && owner->owner != XCB_WINDOW_NONE;
    }

protected:
    void SetUp() override
    {
        if (!xServer()) GTEST_SKIP() << "no private X server: " << xServerError().toStdString();
        const QByteArray display = xServer()->displayName();
        hand.emplace(display);
        probe.emplace(display);
        ASSERT_TRUE(hand->isOpen() && probe->isOpen());
        hand->moveTo({100, 800});
        actAsCompositor();
        windowSystem = PanelWindowSystem::create();
        pointer = std::make_unique<X11PointerMonitor>(display);
        pointer->start();
        ASSERT_TRUE(pointer->seesPresses() && pointer->seesFileDrags());
        QObject::connect(pointer.get(), &PointerMonitor::pressed, [this] { ++pressesSeen; });
        qApp->installEventFilter(&appPresses);
        controller =
            std::make_unique<IslandPanelController>(h.model, h.scheduler, *windowSystem, *pointer, std::nullopt);
        controller->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->panel()));
        pass(1);
    }

    // Most desktops composite their windows, and then the panel is not cut down to the island:
    // unless a compositing manager runs, the test's connection takes the compositor's selection,
    // as one does.
    void actAsCompositor()
    {
        if (compositorRuns(*probe)) return;
        xcb_connection_t* c = probe->get();
        const xcb_window_t owner = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, probe->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, owner, probe->atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        probe->sync();
    }

    void pass(double seconds) { passFrames(h, seconds); }

    // Runs the event loop until the display's events make `condition` true.
    template <typename Condition>
    [[nodiscard]] static bool arrives(Condition condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    // A click with the left button; returns once the pointer monitor has reported it and the
    // app's own windows have had the press and release meant for them. (A press that reached
    // the app only after the next step opened a menu would close that menu at once.) The
    // monitor's report can come before the app's own copy of the press, so where the click is
    // the app's (it lands on one of its windows, or a pop-up of the app holds the pointer) the
    // press is awaited on the app's side too.
    [[nodiscard]] bool clickAt(QPoint position)
    {
        hand->moveTo(position);
        const bool forTheApp = QApplication::activePopupWidget() || isAppWindow(windowUnderPointer());
        const int before = pressesSeen;
        const int appBefore = appPresses.count;
        hand->click(1);
        const bool reported =
            arrives([&] { return pressesSeen > before && (!forTheApp || appPresses.count > appBefore); });
        QGuiApplication::sync();
        return reported;
    }

    // Counts the presses the window system hands to the app's windows.
    struct PressCounter : QObject {
        int count = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress && receiver->isWindowType()) ++count;
            return false;
        }
    };

    static bool isAppWindow(xcb_window_t window)
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.cbegin(), windows.cend(), [window](const QWindow* candidate) {
            return candidate->handle() && candidate->isVisible() && candidate->winId() == window;
        });
    }

    // The top-level window under the pointer, as the X server picks it (input shapes count).
    xcb_window_t windowUnderPointer() const
    {
        xcb_connection_t* c = probe->get();
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, probe->root()), nullptr);
        const xcb_window_t child = reply ? reply->child : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return child;
    }
    xcb_window_t panelWindow() const { return static_cast<xcb_window_t>(controller->panel().winId()); }

    QRectF island() const { return controller->currentIslandFrame(); }
    QSizeF drawnIslandSize() const
    {
        return controller->motion().currentRect(QRectF(controller->panel().rect())).size();
    }

    AppModelHarness h;
    std::optional<XTestPointer> hand;
    std::optional<X11Connection> probe;
    std::unique_ptr<PanelWindowSystem> windowSystem;
    std::unique_ptr<X11PointerMonitor> pointer;
    std::unique_ptr<IslandPanelController> controller;
    int pressesSeen = 0;
    PressCounter appPresses;
};
