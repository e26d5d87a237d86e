#include "x11/IslandOnX11.h"

#include "shell/stage/IslandRootView.h"
#include "shell/island/SwipeTrackingView.h"
#include "support/XTestKeyboard.h"

#include <QMenu>
#include <QPointer>
#include <QWheelEvent>

#include <xcb/xinput.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdint>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr int kWheelAway = 4;     // the wheel rolled away from the user (scrolling up): pushes the island up
constexpr int kWheelTowards = 5;  // towards the user (scrolling down): pulls it down

QPoint centreOf(const QRectF& rect) { return rect.center().toPoint(); }

// One flick of the wheel is one swipe: notches closer than this on the server's clock count as one.
void waitOutTheWheelsSpacing() { QTest::qWait(int(SwipeGestureReader::wheelSpacing * 1000) + 40); }

// Sets libinput's natural-scrolling property on the XTest pointer, as a desktop's touchpad
// settings set it on a real device; false takes it away again. False when it can't be set.
bool setNaturalScrolling(X11Connection& x, bool on)
{
    xcb_connection_t* c = x.get();
    const xcb_atom_t property = x.atom("libinput Natural Scrolling Enabled");
    auto* devices = xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
    if (!devices) return false;
    std::optional<xcb_input_device_id_t> xtest;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem; xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (name == "Virtual core XTEST pointer") xtest = it.data->deviceid;
    }
    std::free(devices);
    if (!xtest) return false;
    xcb_void_cookie_t done;
    if (on) {
        // One 8-bit item; xcb sends the value padded to four bytes, so it reads four.
        const std::array<std::uint8_t, 4> value{1, 0, 0, 0};
        done = xcb_input_xi_change_property_checked(c, *xtest, XCB_PROP_MODE_REPLACE, 8, property, XCB_ATOM_INTEGER, 1,
                                                    value.data());
    } else {
        done = xcb_input_xi_delete_property_checked(c, *xtest, property);
    }
    xcb_generic_error_t* error = xcb_request_check(c, done);
    std::free(error);
    return !error;
}

xcb_window_t inputFocus(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return focus;
}

}  // namespace

TEST_F(IslandOnX11, ThePanelTakesThePointerNineButNotElevenPointsBesideTheIsland)
{
    ASSERT_EQ(island().size(), QSizeF(214, 34));
    const int y = qRound(island().center().y());
    hand->moveTo({qRound(island().left()) - 9, y});
    EXPECT_EQ(windowUnderPointer(), panelWindow());
    hand->moveTo({qRound(island().left()) - 11, y});
    EXPECT_EQ(windowUnderPointer(), XCB_WINDOW_NONE);
}

TEST_F(IslandOnX11, AWheelRolledTowardsTheUserOpensTheRestingIslandAndAClickOnTheDeskBringsItBack)
{
    hand->moveTo(centreOf(island()));
    hand->click(kWheelAway);
    pass(0.5);
    EXPECT_FALSE(h.model.presentation().isExpanded()) << "pushing up opens nothing";
    waitOutTheWheelsSpacing();

    hand->click(kWheelTowards);
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isExpanded(); }));
    pass(1);
    EXPECT_GT(drawnIslandSize().height(), 100);

    ASSERT_TRUE(clickAt({200, 700}));
    EXPECT_TRUE(h.model.presentation().isCompact());
    pass(1);
    EXPECT_EQ(drawnIslandSize(), QSizeF(214, 34));
}

TEST_F(IslandOnX11, AWheelRolledAwayFromTheUserClosesTheIslandAndTheWheelOverTheDeskDoesNothing)
{
    h.model.select(IslandActivity::home);
    pass(1);

    // Over the desk the wheel is no click: the island stays open.
    hand->moveTo({200, 700});
    hand->click(kWheelAway);
    hand->click(kWheelTowards);
    ASSERT_TRUE(clickAt(centreOf(island())));  // a click on the card itself changes nothing either
    EXPECT_EQ(pressesSeen, 1);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    hand->click(kWheelAway);
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isCompact(); }));
}

// With natural scrolling the device reports a wheel rolled towards the user as scrolling up:
// the island still opens for the hand's direction.
TEST_F(IslandOnX11, WithNaturalScrollingTheHandsDirectionStillOpens)
{
    ASSERT_TRUE(setNaturalScrolling(*probe, true));
    hand->moveTo(centreOf(island()));
    hand->click(kWheelTowards);
    pass(0.5);
    EXPECT_FALSE(h.model.presentation().isExpanded());
    waitOutTheWheelsSpacing();
    hand->click(kWheelAway);
    const bool opened = arrives([&] { return h.model.presentation().isExpanded(); });
    EXPECT_TRUE(setNaturalScrolling(*probe, false));
    EXPECT_TRUE(opened);
}

// Qt's reading of a wheel, as it goes wrong through XWayland: Qt makes its wheel events of the
// scroll valuator's running total per device, so the first notch after the total moved unseen is
// lost, or counts the wrong way. This stands in for it, the notch's own button staying as the
// server sends it.
struct QtWheelReading : QObject {
    enum class Fault { lost, reversed };
    explicit QtWheelReading(Fault fault)
        : fault(fault)
    {
        qApp->installEventFilter(this);
    }
    ~QtWheelReading() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !receiver->isWindowType() || resending) return false;
        if (fault == Fault::lost) return true;
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        QWheelEvent reversed(wheel.position(), wheel.globalPosition(), wheel.pixelDelta(), -wheel.angleDelta(),
                             wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(),
                             wheel.pointingDevice());
        reversed.setTimestamp(wheel.timestamp());
        resending = true;
        QCoreApplication::sendEvent(receiver, &reversed);
        resending = false;
        return true;
    }

    Fault fault;
    bool resending = false;
};

TEST_F(IslandOnX11, OneNotchOpensAndOneClosesWhateverQtMakesOfTheWheel)
{
    for (const QtWheelReading::Fault fault : {QtWheelReading::Fault::lost, QtWheelReading::Fault::reversed}) {
        SCOPED_TRACE(fault == QtWheelReading::Fault::lost ? "Qt loses the notch" : "Qt reverses the notch");
        const QtWheelReading reading(fault);
        hand->moveTo(centreOf(island()));
        waitOutTheWheelsSpacing();
        hand->click(kWheelTowards);
        ASSERT_TRUE(arrives([&] { return h.model.presentation().isExpanded(); }));
        pass(1);
        hand->moveTo(centreOf(island()));
        waitOutTheWheelsSpacing();
        hand->click(kWheelAway);
        ASSERT_TRUE(arrives([&] { return h.model.presentation().isCompact(); }));
        pass(1);
    }
}

TEST_F(IslandOnX11, ClicksCloseTheOpenIslandOnlyBesideItAndNotOnItsMenu)
{
    // At rest a click anywhere changes nothing.
    ASSERT_TRUE(clickAt({200, 700}));
    EXPECT_TRUE(h.model.presentation().isCompact());

    h.model.select(IslandActivity::home);
    pass(1);
    const QRectF card = island();
    const int y = qRound(card.center().y());
    ASSERT_TRUE(clickAt({qRound(card.left()) - 3, y}));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    // The island's menu keeps the clicks made on it, and the one that closes it.
    auto& root = static_cast<IslandRootView&>(*controller->panel().contentView());
    h.model.setHasPanelMenu(true);  // the short menu: Collapse, as the island is open, then "Settings…"
    const auto openMenu = [&] {
        QMenu* menu = root.createContextMenu(&root);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QPoint(qRound(card.left()), qRound(card.bottom()) + 40));
        return QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    };
    QPointer<QMenu> menu = openMenu();
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    const auto settings = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
        return action->text() == QStringLiteral("Settings\u2026");
    });
    ASSERT_NE(settings, actions.end());
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(*settings).center())));
    ASSERT_TRUE(arrives([&] { return !menu; }));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    menu = openMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(clickAt({200, 700}));
    ASSERT_TRUE(arrives([&] { return !menu; }));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    ASSERT_TRUE(clickAt({qRound(card.left()) - 5, y}));
    EXPECT_TRUE(h.model.presentation().isCompact());
}

// The window manager of a wlroots compositor (sway) makes a clicked window the active one
// before the click reaches it: it names it in _NET_ACTIVE_WINDOW and offers it the keyboard with
// WM_TAKE_FOCUS, which the resting panel, refusing focus, lets pass. The card the click opens
// then asks in vain (the window is active already), so it takes the keyboard itself; Escape and
// the window manager focusing another window (a click elsewhere) close it.
TEST_F(IslandOnX11, ACardOpenedByAClickOnAWindowTheWindowManagerMadeActiveTakesTheKeyboard)
{
    // Presses elsewhere unseen, as in a Wayland session.
    UnavailablePointerMonitor unseen;
    controller.reset();
    controller = std::make_unique<IslandPanelController>(h.model, h.scheduler, *windowSystem, unseen, std::nullopt);
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->panel()));
    pass(1);
    XTestKeyboard keys(xServer()->displayName());
    ASSERT_TRUE(keys.isOpen());

    // The window manager and another program's window, which has the keyboard.
    xcb_connection_t* c = probe->get();
    const auto window = [&](bool mapped) {
        const xcb_window_t id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, probe->root(), 0, 300, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped) xcb_map_window(c, id);
        return id;
    };
    const xcb_window_t wm = window(false);
    const xcb_window_t other = window(true);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe->root(), probe->atom("_NET_SUPPORTING_WM_CHECK"),
                        XCB_ATOM_WINDOW, 32, 1, &wm);
    const auto activate = [&](xcb_window_t active) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe->root(), probe->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                            32, 1, &active);
        probe->sync();
    };
    probe->sync();
    ASSERT_TRUE(arrives([&] {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, other, XCB_CURRENT_TIME);
        probe->sync();
        return inputFocus(c) == other;
    }));

    const QPoint centre = centreOf(island());
    activate(panelWindow());
    ASSERT_TRUE(clickAt(centre));
    pass(1);
    ASSERT_TRUE(h.model.presentation().isExpanded());
    ASSERT_TRUE(arrives([&] { return inputFocus(c) == panelWindow(); }));
    ASSERT_TRUE(keys.tap(XK_Escape));
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isCompact(); }));

    pass(1);
    hand->moveTo({100, 800});
    activate(panelWindow());
    ASSERT_TRUE(clickAt(centreOf(island())));
    pass(1);
    ASSERT_TRUE(h.model.presentation().isExpanded());
    ASSERT_TRUE(arrives([&] { return inputFocus(c) == panelWindow(); }));
    activate(other);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, other, XCB_CURRENT_TIME);
    probe->sync();
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isCompact(); }));
}

// Under Wayland a click on the bare desktop reaches no program and moves no keyboard focus. While
// a card is open, a window beneath all others hears it and the card closes; a click on another
// program's window stays that window's. Once the card is closed the desktop's clicks are its own.
TEST_F(IslandOnX11, WherePressesAreUnseenAClickOnTheBareDesktopClosesTheCardButOneOnAWindowDoesNot)
{
    UnavailablePointerMonitor unseen;
    controller.reset();
    controller = std::make_unique<IslandPanelController>(h.model, h.scheduler, *windowSystem, unseen, std::nullopt);
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->panel()));
    pass(1);

    // Another program's window, which hears its own presses.
    xcb_connection_t* c = probe->get();
    const xcb_window_t other = xcb_generate_id(c);
    const std::uint32_t presses = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, other, probe->root(), 0, 300, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &presses);
    xcb_map_window(c, other);
    int pressesOnOther = 0;
    probe->setEventHandler([&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) == XCB_BUTTON_PRESS &&
            reinterpret_cast<const xcb_button_press_event_t&>(event).event == other)
            ++pressesOnOther;
    });
    probe->sync();

    h.model.select(IslandActivity::home);
    pass(1);
    ASSERT_TRUE(h.model.presentation().isExpanded());
    ASSERT_TRUE(clickAt({200, 450}));
    ASSERT_TRUE(arrives([&] { return pressesOnOther == 1; }));
    pass(1);
    EXPECT_TRUE(h.model.presentation().isExpanded());

    ASSERT_TRUE(clickAt({900, 700}));
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isCompact(); }));
    pass(1);
    hand->moveTo({900, 700});
    ASSERT_TRUE(arrives([&] { return windowUnderPointer() == XCB_WINDOW_NONE; }));
    probe->setEventHandler({});
}
