#include "platform/x11/X11FilmWindow.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbExtensionLibraries.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSysInfo>

#include <xcb/shape.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcFilmWindow, "com.ardwent.halvern.filmwindow")

namespace {

// Whether pixels of `depth` and `visual` are what a premultiplied ARGB32 QImage holds: 32 bits
// each, 8-bit red, green and blue at their usual places, in the host's byte order.
bool holdsQImagePixels(xcb_connection_t* connection, std::uint8_t depth, xcb_visualid_t visual)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool hostOrder =
        (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!hostOrder) return false;
    bool thirtyTwoBits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) thirtyTwoBits = formats.data->bits_per_pixel == 32;
    }
    if (!thirtyTwoBits) return false;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != depth) continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& type = *visuals.data;
                if (type.visual_id != visual) continue;
                return type._class == XCB_VISUAL_CLASS_TRUE_COLOR && type.red_mask == 0xff0000 &&
                       type.green_mask == 0xff00 && type.blue_mask == 0xff;
            }
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<FilmWindow> FilmWindow::create(QWindow& topLevel)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        if (std::unique_ptr<X11FilmWindow> film = X11FilmWindow::create(x11->connection(), topLevel)) return film;
    }
    return std::make_unique<UnavailableFilmWindow>();
}

std::unique_ptr<X11FilmWindow> X11FilmWindow::create(xcb_connection_t* connection, QWindow& topLevel)
{
    const auto parent = static_cast<xcb_window_t>(topLevel.winId());
    const auto geometry =
        X11Connection::reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr));
    const auto attributes = X11Connection::reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, parent), nullptr));
    if (!geometry || !attributes) return nullptr;
    if (!holdsQImagePixels(connection, geometry->depth, attributes->visual)) {
        qCInfo(lcFilmWindow) << "the window's pixels are not 32-bit RGB: frames are painted one by one";
        return nullptr;
    }
    std::unique_ptr<X11FilmWindow> film(
        new X11FilmWindow(connection, topLevel, geometry->depth, attributes->visual, attributes->colormap));
    if (film->window_ == XCB_WINDOW_NONE) return nullptr;
    return film;
}

X11FilmWindow::X11FilmWindow(xcb_connection_t* connection, QWindow& topLevel, std::uint8_t depth, xcb_visualid_t visual,
                             xcb_colormap_t colormap)
    : connection_(connection)
    , topLevel_(&topLevel)
    , depth_(depth)
    , visual_(visual)
    , colormap_(colormap)
{
    if (!createWindow()) return;
    // A copy from a pixmap that is all there reports nothing back.
    const std::uint32_t noExposures = 0;
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    startPresenting();
    xcb_flush(connection_);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

bool X11FilmWindow::createWindow()
{
    window_ = XCB_WINDOW_NONE;
    if (!topLevel_) return false;
    // No background: until a frame is copied in, the window shows what was there.
    const std::array<std::uint32_t, 4> values{XCB_BACK_PIXMAP_NONE, 0, XCB_EVENT_MASK_EXPOSURE, colormap_};
    window_ = xcb_generate_id(connection_);
    const xcb_void_cookie_t created = xcb_create_window_checked(
        connection_, depth_, window_, static_cast<xcb_window_t>(topLevel_->winId()), 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values.data());
    // A window the server refused would swallow every frame while nothing is painted.
    if (xcb_generic_error_t* error = xcb_request_check(connection_, created)) {
        qCWarning(lcFilmWindow) << "the X server refused the film's window, error" << error->error_code;
        std::free(error);
        window_ = XCB_WINDOW_NONE;
        return false;
    }
    // An empty input shape: the pointer meets the window beneath, with no crossing between the two.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection_, &xcb_shape_id);
    if (shape && shape->present) {
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window_, 0,
                             0, 0, nullptr);
    }
    rect_ = {};
    mapped_ = false;
    queuedUntil_ = 0;
    asked_.reset();
    return true;
}

void X11FilmWindow::startPresenting()
{
    if (!xcbPresent().isOn(connection_)) {
        qCInfo(lcFilmWindow) << "the X server presents no pixmaps: the app shows each frame";
        return;
    }
    const auto version = X11Connection::reply(xcbPresent().xcb_present_query_version_reply(
        connection_,
        xcbPresent().xcb_present_query_version(connection_, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION),
        nullptr));
    if (!version) return;
    blanksEvent_ = xcb_generate_id(connection_);
    blanks_ = xcb_register_for_special_xge(connection_, xcbPresent().xcb_present_id, blanksEvent_, &blanksStamp_);
}

void X11FilmWindow::stopPresenting()
{
    if (blanks_) xcb_unregister_for_special_event(connection_, blanks_);
    blanks_ = nullptr;
}

// The connection is Qt's: it is touched only while the application, and so the connection, lives.
X11FilmWindow::~X11FilmWindow()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    app->removeNativeEventFilter(this);
    freeFilm();
    if (gc_ != XCB_NONE) xcb_free_gc(connection_, gc_);
    // A top-level window that went took its children with it.
    if (topLevel_ && topLevel_->handle()) {
        dropRetired();
        if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(connection_, window_);
    }
    stopPresenting();
    xcb_flush(connection_);
}

void X11FilmWindow::freeFilm()
{
    for (const xcb_pixmap_t frame : frames_) xcb_free_pixmap(connection_, frame);
    frames_.clear();
    frame_ = -1;
}

bool X11FilmWindow::load(const std::vector<QImage>& frames)
{
    freeFilm();
    // Frames the server still holds queued would show the film before: a new window has none.
    // One in view stays there, playing what it holds, until the new one shows its first frame
    // over it, so that what lies beneath never shows between the two.
    if (mapped_ || queuedUntil_ != 0) {
        dropRetired();
        if (mapped_) {
            retired_ = window_;
        } else {
            xcb_destroy_window(connection_, window_);
        }
        if (!createWindow()) return false;
    }
    if (frames.empty()) return false;
    const QSize size = frames.front().size();
    const bool sameSizes =
        std::all_of(frames.begin(), frames.end(), [&](const QImage& frame) { return frame.size() == size; });
    // Within the 16-bit sizes of the X protocol.
    if (!sameSizes || size.isEmpty() || size.width() > 0x7fff || size.height() > 0x7fff) return false;
    // Rows go in requests that fit the server's limit (its unit is 4 bytes; room kept for the header).
    const std::uint32_t rowBytes = std::uint32_t(size.width()) * 4;
    const int rowsAtOnce = int(std::max<std::uint32_t>(
        1, (xcb_get_maximum_request_length(connection_) * 4 - 64) / std::max<std::uint32_t>(rowBytes, 1)));
    std::vector<xcb_void_cookie_t> created;
    for (const QImage& frame : frames) {
        const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
        created.push_back(xcb_create_pixmap_checked(connection_, depth_, pixmap, window_, std::uint16_t(size.width()),
                                                    std::uint16_t(size.height())));
        frames_.push_back(pixmap);
        const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int row = 0; row < size.height(); row += rowsAtOnce) {
            const int rows = std::min(rowsAtOnce, size.height() - row);
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, std::uint16_t(size.width()),
                          std::uint16_t(rows), 0, std::int16_t(row), 0, depth_, rowBytes * std::uint32_t(rows),
                          pixels.constScanLine(row));
        }
    }
    bool kept = true;
    for (const xcb_void_cookie_t cookie : created) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            if (kept) qCWarning(lcFilmWindow) << "the X server could not keep the film, error" << error->error_code;
            std::free(error);
            kept = false;
        }
    }
    if (!kept) {
        freeFilm();
        return false;
    }
    frameSize_ = size;
    return true;
}

void X11FilmWindow::place(const QRect& rect)
{
    if (rect == rect_ || rect.isEmpty()) return;
    rect_ = rect;
    const std::array<std::uint32_t, 4> values{std::uint32_t(rect.x()), std::uint32_t(rect.y()),
                                              std::uint32_t(rect.width()), std::uint32_t(rect.height())};
    xcb_configure_window(connection_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values.data());
    xcb_flush(connection_);
}

void X11FilmWindow::showFrame(int index)
{
    if (index < 0 || index >= int(frames_.size()) || rect_.isEmpty()) return;
    frame_ = index;
    const bool mapping = !mapped_;
    if (mapping) {
        xcb_map_window(connection_, window_);
        mapped_ = true;
    }
    copyFrame();
    if (mapping) dropRetired();
    xcb_flush(connection_);
}

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool X11FilmWindow::play(const std::function<int(double)>& frameAt, double interval, double ahead)
{
    const int now = frameAt(0);
    if (!blanks_ || now < 0 || now >= int(frames_.size()) || rect_.isEmpty()) return false;
    // In view at once, with this moment's frame; the queued ones follow from the next blank.
    if (!mapped_) showFrame(now);
    frame_ = now;
    if (!readBlank()) return false;
    // A blank told long ago (the film out of view a while) would place the frames by a rate
    // carried too far: the film runs again from a fresh one.
    if (!told_ || blanksPerSecond_ <= 0 || steadySeconds() - toldAt_ > staleAfter) {
        if (!asked_) askBlank(std::nullopt);
        xcb_flush(connection_);
        return false;
    }

    // The blanks from the last one told, on this host's clock from when it was asked for.
    const double sinceTold = std::max(0.0, steadySeconds() - toldAt_);
    const Blank told = *told_;
    const auto fromNow = [&](std::uint64_t msc) { return double(msc - told.msc) / blanksPerSecond_ - sinceTold; };
    const std::uint64_t current = told.msc + std::uint64_t(sinceTold * blanksPerSecond_);
    const auto step = std::max<std::uint64_t>(1, std::uint64_t(std::ceil(interval * blanksPerSecond_ - 0.05)));
    // A counter far behind the frames queued (one that went back) starts a new queue.
    if (queuedUntil_ > current && fromNow(queuedUntil_) > 2 * ahead) queuedUntil_ = 0;
    // A call within the frames queued before carries on after them, on the same blanks.
    const bool carriesOn = queuedUntil_ > current;
    std::uint64_t target = carriesOn ? queuedUntil_ + step : current + 1;
    // A frame the window already shows by then is not queued again: a film whose picture
    // changes once a second costs the server one copy a second, however fine its steps.
    int last = carriesOn ? lastQueued_ : -1;
    std::optional<xcb_void_cookie_t> first;
    for (int queued = 0; fromNow(target) <= ahead && queued < maxQueued; target += step) {
        const int index = std::clamp(frameAt(std::max(0.0, fromNow(target))), 0, int(frames_.size()) - 1);
        queuedUntil_ = target;
        if (index == last) continue;
        last = lastQueued_ = index;
        ++queued;
        const auto present = first ? xcbPresent().xcb_present_pixmap : xcbPresent().xcb_present_pixmap_checked;
        const xcb_void_cookie_t cookie =
            present(connection_, window_, frames_[std::size_t(index)], ++serial_, XCB_NONE, XCB_NONE, 0, 0, XCB_NONE,
                    XCB_NONE, XCB_NONE, XCB_PRESENT_OPTION_COPY, target, 0, 0, 0, nullptr);
        if (!first) first = cookie;
    }
    if (!asked_) askBlank(first);
    xcb_flush(connection_);
    return true;
}

void X11FilmWindow::askBlank(std::optional<xcb_void_cookie_t> queuedBefore)
{
    // Notifications are asked for around this one request only: the frames queued complete
    // unheard.
    asked_ = Ask{++serial_, steadySeconds(), queuedBefore};
    xcbPresent().xcb_present_select_input(connection_, blanksEvent_, window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    xcbPresent().xcb_present_notify_msc(connection_, window_, asked_->serial, 0, 0, 0);
    xcbPresent().xcb_present_select_input(connection_, blanksEvent_, window_, 0);
}

bool X11FilmWindow::readBlank()
{
    std::optional<Blank> answer;
    while (xcb_generic_event_t* event = xcb_poll_for_special_event(connection_, blanks_)) {
        const auto* told = reinterpret_cast<const xcb_present_generic_event_t*>(event);
        if (told->evtype == XCB_PRESENT_COMPLETE_NOTIFY) {
            const auto* complete = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
            if (asked_ && complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC &&
                complete->serial == asked_->serial) {
                answer = Blank{complete->ust, complete->msc};
            }
        }
        std::free(event);
    }
    if (!asked_) return true;
    if (!answer) {
        // A blank passed is told at once: a server silent for seconds won't run the film.
        if (steadySeconds() - asked_->at < 2) return true;
        qCInfo(lcFilmWindow) << "the X server tells no blanks: the app shows each frame";
        stopPresenting();
        return false;
    }
    const Ask ask = *asked_;
    asked_.reset();
    learnRate(*answer);
    told_ = answer;
    toldAt_ = ask.at;
    // The answer came after the frames queued before it: their refusal, if any, is in.
    if (ask.queuedBefore) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, *ask.queuedBefore)) {
            qCWarning(lcFilmWindow) << "the X server refused to present the film, error" << error->error_code;
            std::free(error);
            stopPresenting();
            return false;
        }
    }
    return true;
}

void X11FilmWindow::learnRate(const Blank& blank)
{
    if (!rateFrom_ || blank.ust <= rateFrom_->ust || blank.msc < rateFrom_->msc) {
        rateFrom_ = blank;
        return;
    }
    const double seconds = (blank.ust - rateFrom_->ust) / 1e6;
    if (seconds < 0.25) return;
    const double rate = (blank.msc - rateFrom_->msc) / seconds;
    const double was = blanksPerSecond_;
    // Far outside any screen's rate, the counter or the clock jumped: learnt afresh.
    blanksPerSecond_ = rate >= 10 && rate <= 1000 ? rate : 0;
    if (was == 0 && blanksPerSecond_ > 0) {
        qCDebug(lcFilmWindow) << "the screen's blanks come" << blanksPerSecond_ << "times a second";
    }
    // The longer the span, the finer the rate; a span of seconds follows a change of screen too.
    if (blanksPerSecond_ == 0 || seconds >= 10) rateFrom_ = blank;
}

void X11FilmWindow::dropRetired()
{
    if (retired_ == XCB_WINDOW_NONE) return;
    xcb_destroy_window(connection_, retired_);
    retired_ = XCB_WINDOW_NONE;
}

void X11FilmWindow::hide()
{
    if (retired_ != XCB_WINDOW_NONE) {
        dropRetired();
        xcb_flush(connection_);
    }
    if (!mapped_) return;
    xcb_unmap_window(connection_, window_);
    xcb_flush(connection_);
    mapped_ = false;
}

void X11FilmWindow::copyFrame()
{
    xcb_copy_area(connection_, frames_[std::size_t(frame_)], window_, gc_, 0, 0, 0, 0,
                  std::uint16_t(frameSize_.width()), std::uint16_t(frameSize_.height()));
}

bool X11FilmWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_EXPOSE) return false;
    const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
    if (expose->window != window_) return false;
    if (expose->count == 0 && mapped_ && frame_ >= 0) {
        copyFrame();
        xcb_flush(connection_);
    }
    return true;
}
