#include "platform/x11/X11WindowCapturer.h"

#include "platform/x11/X11Session.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcWindowCapturer, "com.ardwent.halvern.capture")

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Errors are dropped quietly: other programs' windows vanish at any time. The error is read
// here, once the reply call beside it has set it: an argument read by value could be read first.
template <typename T>
Reply<T> take(T* raw, xcb_generic_error_t** error = nullptr)
{
    if (error) std::free(std::exchange(*error, nullptr));
    return Reply<T>(raw, &std::free);
}

}  // namespace

std::unique_ptr<WindowCapturer> WindowCapturer::create()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (isWaylandSession() || display.isEmpty()) {
        qCInfo(lcWindowCapturer) << "other programs' windows are not pictured: no X display";
        return std::make_unique<UnavailableWindowCapturer>();
    }
    return std::make_unique<X11WindowCapturer>(display);
}

X11WindowCapturer::X11WindowCapturer(const QByteArray& displayName, QObject* parent)
    : WindowCapturer(parent)
    , displayName_(displayName)
{
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("window-capture"));
}

xcb_connection_t* X11WindowCapturer::opened() const
{
    const_cast<X11WindowCapturer*>(this)->open();
    return connection_;
}

void X11WindowCapturer::open()
{
    if (std::exchange(tried_, true)) return;
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName_.isEmpty() ? nullptr : displayName_.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error_ = QStringLiteral("cannot connect to the X display");
    } else {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem == 0) {
            xcb_disconnect(connection);
            error_ = QStringLiteral("the X display has no such screen");
        } else {
            root_ = screens.data->root;
            connection_ = connection;
        }
    }
    if (!connection_) qCInfo(lcWindowCapturer).noquote() << "other programs' windows are not pictured:" << error_;
}

X11WindowCapturer::~X11WindowCapturer()
{
    pool_.clear();
    pool_.waitForDone();
    if (connection_) xcb_disconnect(connection_);
}

void X11WindowCapturer::windows(QObject* context, Windows done)
{
    QPointer<QObject> target(context);
    if (!opened()) {
        QMetaObject::invokeMethod(
            this,
            [target, done = std::move(done)] {
                if (target && done) done(std::nullopt);
            },
            Qt::QueuedConnection);
        return;
    }
    // The pool's work is waited for before this object goes: `this` outlives every job, and an
    // answer posted to it goes with it.
    pool_.start([this, target, done = std::move(done)] {
        std::optional<QList<CapturableWindow>> windows = readWindows();
        QMetaObject::invokeMethod(
            this,
            [target, done, windows = std::move(windows)] {
                if (target && done) done(windows);
            },
            Qt::QueuedConnection);
    });
}

void X11WindowCapturer::capture(std::uint32_t window, QSize size, QObject* context, Picture done)
{
    QPointer<QObject> target(context);
    const bool sensible =
        size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide && size.height() <= kMaxSide;
    if (!opened() || !sensible) {
        QMetaObject::invokeMethod(
            this,
            [target, done = std::move(done)] {
                if (target && done) done(std::nullopt);
            },
            Qt::QueuedConnection);
        return;
    }
    pool_.start([this, window, size, target, done = std::move(done)] {
        std::optional<QImage> picture = readPicture(window, size);
        QMetaObject::invokeMethod(
            this,
            [target, done, picture = std::move(picture)] {
                if (target && done) done(picture);
            },
            Qt::QueuedConnection);
    });
}

xcb_atom_t X11WindowCapturer::atom(const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply = take(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<QList<CapturableWindow>> X11WindowCapturer::readWindows()
{
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    if (clientList == XCB_ATOM_NONE) return std::nullopt;
    const Reply<xcb_get_property_reply_t> list = take(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, clientList, XCB_ATOM_WINDOW, 0, kMaxWindows), nullptr));
    if (!list || xcb_connection_has_error(connection_)) return std::nullopt;
    QList<xcb_window_t> ids;
    if (list->format == 32 && list->type == XCB_ATOM_WINDOW) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        const int count = std::min(xcb_get_property_value_length(list.get()) / 4, kMaxWindows);
        for (int i = 0; i < count; ++i) ids.append(values[i]);
    }

    // Every question for every window at once, then the answers.
    struct Pending {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t place;
        xcb_get_property_cookie_t pid;
    };
    std::vector<Pending> pending;
    pending.reserve(size_t(ids.size()));
    for (const xcb_window_t id : ids) {
        pending.push_back({xcb_get_window_attributes(connection_, id), xcb_get_geometry(connection_, id),
                           xcb_translate_coordinates(connection_, id, root_, 0, 0),
                           xcb_get_property(connection_, 0, id, pidAtom, XCB_ATOM_CARDINAL, 0, 1)});
    }
    QList<CapturableWindow> windows;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> attributes =
            take(xcb_get_window_attributes_reply(connection_, pending[size_t(i)].attributes, &error), &error);
        const Reply<xcb_get_geometry_reply_t> geometry =
            take(xcb_get_geometry_reply(connection_, pending[size_t(i)].geometry, &error), &error);
        const Reply<xcb_translate_coordinates_reply_t> place =
            take(xcb_translate_coordinates_reply(connection_, pending[size_t(i)].place, &error), &error);
        const Reply<xcb_get_property_reply_t> pid =
            take(xcb_get_property_reply(connection_, pending[size_t(i)].pid, &error), &error);
        if (!attributes || !geometry || !place) continue;  // gone meanwhile
        CapturableWindow window;
        window.id = ids[i];
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            window.processID = qint32(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())));
        window.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.frame = QRectF(place->dst_x, place->dst_y, geometry->width, geometry->height);
        windows.append(window);
    }
    if (xcb_connection_has_error(connection_)) return std::nullopt;
    return windows;
}

std::optional<X11WindowCapturer::PixelFormat> X11WindowCapturer::formatOf(std::uint8_t depth,
                                                                          xcb_visualid_t visual) const
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    PixelFormat format;
    format.depth = depth;
    format.leastSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == depth) format.bitsPerPixel = f.data->bits_per_pixel;
    }
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                format.redMask = v.data->red_mask;
                format.greenMask = v.data->green_mask;
                format.blueMask = v.data->blue_mask;
                return format;
            }
        }
    }
    return std::nullopt;
}

std::optional<QImage> X11WindowCapturer::readPicture(xcb_window_t window, QSize size)
{
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_geometry_reply_t> geometry =
        take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), &error), &error);
    if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
    if (qint64(geometry->width) * geometry->height > kMaxPixels) return std::nullopt;
    const Reply<xcb_get_image_reply_t> image = take(
        xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            &error),
        &error);
    if (!image) return std::nullopt;
    const std::optional<PixelFormat> format = formatOf(image->depth, image->visual);
    if (!format) return std::nullopt;
    const std::optional<QImage> whole =
        imageFrom(*format, geometry->width, geometry->height, xcb_get_image_data(image.get()),
                  xcb_get_image_data_length(image.get()));
    if (!whole) return std::nullopt;
    return whole->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> X11WindowCapturer::imageFrom(const PixelFormat& format, int width, int height,
                                                   const std::uint8_t* bytes, qsizetype length)
{
    // The one layout QImage reads as it stands: B, G, R and a spare or alpha byte per pixel.
    const bool known = format.bitsPerPixel == 32 && format.leastSignificantFirst && format.redMask == 0xff0000 &&
                       format.greenMask == 0xff00 && format.blueMask == 0xff &&
                       (format.depth == 24 || format.depth == 32);
    if (!known || width <= 0 || height <= 0 || !bytes) return std::nullopt;
    if (qint64(width) * height > kMaxPixels) return std::nullopt;
    const qsizetype stride = qsizetype(width) * 4;
    if (length < stride * height) return std::nullopt;
    const QImage view(bytes, width, height, stride,
                      format.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return view.copy();
}
