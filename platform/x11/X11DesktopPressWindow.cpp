#include "platform/DesktopPressWindow.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

Q_LOGGING_CATEGORY(lcDesktopPresses, "com.ardwent.halvern.desktoppresses")

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// ICCCM's WM_HINTS: nine 32-bit fields, the first saying which of the others are set; the
// second is the input hint.
constexpr std::uint32_t kInputHintSet = 1;
constexpr int kHintFields = 9;

bool isWheel(std::uint8_t button) { return button >= 4 && button <= 7; }

qreal deviceRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }

// A window of depth 32 on its own connection: its background pixel, all zero, is fully
// transparent wherever a compositor blends it, so the desktop shows through untouched. The
// window manager stacks a desktop window beneath all others, which keep their presses.
class X11DesktopPressWindow final : public DesktopPressWindow {
public:
    explicit X11DesktopPressWindow(const QByteArray& displayName)
        : connection_(displayName, X11Connection::Opening::onOpen)
    {
        connection_.setEventHandler([this](const xcb_generic_event_t& event) { take(event); });
    }

    ~X11DesktopPressWindow() override
    {
        if (window_ != XCB_WINDOW_NONE && connection_.isOpen()) {
            xcb_destroy_window(connection_.get(), window_);
            connection_.flush();
        }
    }

    void spread(const QRect& area) override
    {
        if (area.isEmpty() || !ensureWindow()) return;
        const qreal ratio = deviceRatio();
        ratio_ = ratio;
        const std::array<std::uint32_t, 5> values{std::uint32_t(qRound(area.x() * ratio)),
                                                  std::uint32_t(qRound(area.y() * ratio)),
                                                  std::uint32_t(qRound(area.width() * ratio)),
                                                  std::uint32_t(qRound(area.height() * ratio)), XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection_.get(), window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             values.data());
        if (!mapped_) xcb_map_window(connection_.get(), window_);
        mapped_ = true;
        connection_.flush();
    }

    void withdraw() override
    {
        if (!mapped_) return;
        mapped_ = false;
        xcb_unmap_window(connection_.get(), window_);
        connection_.flush();
    }

private:
    // Makes the window at the first spread; false where none can be made (logged once).
    bool ensureWindow()
    {
        if (window_ != XCB_WINDOW_NONE) return connection_.isOpen();
        if (failed_) return false;
        failed_ = true;
        if (!connection_.open()) {
            qCInfo(lcDesktopPresses).noquote() << "Presses on the desktop are not heard:" << connection_.error();
            return false;
        }
        const std::optional<xcb_visualid_t> visual = translucentVisual();
        if (!visual) {
            qCInfo(lcDesktopPresses) << "Presses on the desktop are not heard: the display has no 32-bit visual";
            return false;
        }
        xcb_connection_t* c = connection_.get();
        const xcb_colormap_t colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, connection_.root(), *visual);
        const xcb_window_t window = xcb_generate_id(c);
        const std::array<std::uint32_t, 4> values{0, 0, XCB_EVENT_MASK_BUTTON_PRESS, colormap};
        const xcb_void_cookie_t created = xcb_create_window_checked(
            c, 32, window, connection_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, *visual,
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values.data());
        xcb_free_colormap(c, colormap);
        if (xcb_generic_error_t* error = xcb_request_check(c, created)) {
            qCWarning(lcDesktopPresses) << "the X server refused the desktop's press window, error"
                                        << error->error_code;
            std::free(error);
            return false;
        }
        connection_.intern({"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_STATE",
                            "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                            "_NET_WM_DESKTOP"});
        const xcb_atom_t kind = connection_.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &kind);
        const std::array<xcb_atom_t, 3> states{connection_.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                               connection_.atom("_NET_WM_STATE_SKIP_PAGER"),
                                               connection_.atom("_NET_WM_STATE_STICKY")};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            std::uint32_t(states.size()), states.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection_.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                            32, 1, &kAllDesktops);
        // No keyboard: the window manager gives it none, even when it is clicked.
        std::array<std::uint32_t, kHintFields> hints{kInputHintSet, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kHintFields,
                            hints.data());
        window_ = window;
        failed_ = false;
        return true;
    }

    // A true-colour visual of depth 32: red, green and blue, and alpha in the other eight bits.
    std::optional<xcb_visualid_t> translucentVisual() const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
        for (int i = 0; i < connection_.screenNumber() && screens.rem > 1; ++i) xcb_screen_next(&screens);
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != 32) continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
            }
        }
        return std::nullopt;
    }

    void take(const xcb_generic_event_t& event)
    {
        if ((event.response_type & 0x7f) != XCB_BUTTON_PRESS) return;
        const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
        if (press.event != window_ || isWheel(press.detail)) return;
        emit pressed(QPointF(press.root_x, press.root_y) / ratio_, press.time);
    }

    X11Connection connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    bool mapped_ = false;
    bool failed_ = false;
    qreal ratio_ = 1;
};

}  // namespace

std::unique_ptr<DesktopPressWindow> DesktopPressWindow::create()
{
    // Only where the app's own windows are X11 windows: the presses close what they show.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QByteArray display = qgetenv("DISPLAY");
    if (!x11 || display.isEmpty()) return std::make_unique<UnavailableDesktopPressWindow>();
    return std::make_unique<X11DesktopPressWindow>(display);
}
