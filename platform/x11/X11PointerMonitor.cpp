#include "platform/x11/X11PointerMonitor.h"

#include "platform/UriList.h"
#include "platform/x11/X11Session.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/shape.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcPointer, "com.ardwent.halvern.pointer")

namespace {

// Only presses and releases are seen: a drag's moves come from its source.
constexpr std::uint32_t kButtonMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
// A drag source offers a handful of types; more than this is not a list worth reading whole.
constexpr std::uint32_t kMaxTypes = 256;
// The property on our window that drag sources write their answers to.
constexpr const char* kAnswerProperty = "_LUMEVA_POINTER_SELECTION";
// A drop target's answers: it takes the drop; it wants every move.
constexpr std::uint32_t kTakesDrop = 1;
constexpr std::uint32_t kWantsEveryPosition = 2;

bool isWheel(std::uint32_t button) { return button >= 4 && button <= 7; }
// The buttons that drag things; others (back, forward) press but start no drag.
bool isDragButton(std::uint32_t button) { return button >= 1 && button <= 3; }

using Property = X11Connection::Property;

// The atoms of an ATOM list (reads stop at kMaxTypes of them); none when the property is no such list.
QList<xcb_atom_t> atomList(const std::optional<Property>& property)
{
    return property ? WindowProperties::atoms(*property) : QList<xcb_atom_t>();
}

qreal deviceRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }

}  // namespace

std::unique_ptr<PointerMonitor> PointerMonitor::create()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty() || isWaylandSession()) {
        qCInfo(lcPointer) << "Presses and file drags elsewhere are not watched: not an X11 session";
        return std::make_unique<UnavailablePointerMonitor>();
    }
    return std::make_unique<X11PointerMonitor>(display);
}

X11PointerMonitor::X11PointerMonitor(const QByteArray& displayName, QObject* parent)
    : PointerMonitor(parent)
    , connection_(displayName, X11Connection::Opening::onOpen)
{
}

void X11PointerMonitor::start()
{
    if (connection_.isOpen() || !connection_.error().isEmpty()) return;
    if (!connection_.open()) {
        qCInfo(lcPointer).noquote() << "Presses and file drags elsewhere are not watched:" << connection_.error();
        return;
    }
    const std::optional<X11Connection::Extension>& xinput = connection_.xinput();
    if (!xinput || !xinput->version.atLeast(2, 2)) {
        qCInfo(lcPointer).noquote()
            << "Presses and file drags elsewhere are not watched: the X server lacks XInput 2.2"
            << (xinput ? QStringLiteral("(it has %1.%2)").arg(xinput->version.major).arg(xinput->version.minor)
                       : QString());
        return;
    }
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connection_.setLostHandler([this] { handleLost(); });
    seesPresses_ = connection_.selectRawEvents(kButtonMask);

    xcb_connection_t* c = connection_.get();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!connection_.xfixes() || !shape || !shape->present) {
        qCInfo(lcPointer) << "File drags from other programs are not watched: the X server lacks"
                          << (connection_.xfixes() ? "SHAPE" : "XFixes");
        return;
    }
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        x11 && x11->connection()) {
        const xcb_setup_t* setup = xcb_get_setup(x11->connection());
        ownIds_ = {setup->resource_id_base, setup->resource_id_mask};
    }
    // An unmapped window of our own, for selection answers and owner reports.
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    connection_.intern({"XdndTypeList", "text/uri-list", kAnswerProperty, "XdndSelection", "XdndAware", "XdndEnter",
                        "XdndPosition", "XdndLeave", "XdndStatus", "XdndDrop", "XdndFinished", "XdndActionCopy"});
    xdndSelection_ = connection_.atom("XdndSelection");
    xdndMessageTypes_ = {connection_.atom("XdndEnter"), connection_.atom("XdndPosition"), connection_.atom("XdndLeave"),
                         connection_.atom("XdndDrop")};
    xcb_xfixes_select_selection_input(c, window_, xdndSelection_, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    // The drop target: placed by no window manager, a drop target of the protocol's version 5.
    target_ = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, target_, connection_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    const std::uint32_t version = 5;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, target_, connection_.atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                        &version);
    connection_.flush();
    seesFileDrags_ = seesPresses_ && xdndSelection_ != XCB_ATOM_NONE;
}

X11PointerMonitor::~X11PointerMonitor()
{
    if (window_ != XCB_WINDOW_NONE && connection_.isOpen()) {
        xcb_destroy_window(connection_.get(), target_);
        xcb_destroy_window(connection_.get(), window_);
        xcb_flush(connection_.get());
    }
}

void X11PointerMonitor::setFileDragArea(const QRect& zone, const QRegion& island)
{
    if (zone == zone_ && island == island_) return;
    zone_ = zone;
    island_ = island;
    // Only a drag that runs puts the target there.
    if (drag_ == Drag::detecting || drag_ == Drag::files) showTarget(true);
    answerHeldDrag();
}

void X11PointerMonitor::handle(const xcb_generic_event_t& event)
{
    if (const std::optional<std::uint16_t> type = connection_.xinputEventType(event)) {
        switch (*type) {
        case XCB_INPUT_RAW_BUTTON_PRESS: handleRawButton(event, true); break;
        case XCB_INPUT_RAW_BUTTON_RELEASE: handleRawButton(event, false); break;
        default: break;
        }
        return;
    }
    if (connection_.isXFixesEvent(event, XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (notify.selection == xdndSelection_ && notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
            notify.owner != XCB_WINDOW_NONE) {
            handleOwnerChange(notify.owner);
        }
        return;
    }
    if ((event.response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
        handleSelectionNotify(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
    }
    if ((event.response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        handleClientMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
    }
}

void X11PointerMonitor::handleRawButton(const xcb_generic_event_t& event, bool press)
{
    // Press and release share one layout.
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    // Scrolling is no press, whether by wheel buttons or emulated from smooth scrolling.
    if (isWheel(raw.detail) || (raw.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED)) return;
    const bool dragButton = isDragButton(raw.detail);
    if (press) {
        if (dragButton) {
            // Only an owner the drag selection gets from now on belongs to a drag of this press.
            ownerChangesAtPress_ = ownerChanges_;
            buttonHeld_ = true;
            if (drag_ != Drag::files) resetDrag();
        }
        if (const std::optional<QPointF> position = pointerPosition()) emit pressed(*position, raw.time);
        return;
    }
    if (!dragButton) return;
    buttonHeld_ = false;
    const bool reported = drag_ == Drag::files;
    resetDrag();
    if (reported) emit fileDragReleased();
}

void X11PointerMonitor::handleOwnerChange(xcb_window_t owner)
{
    ++ownerChanges_;
    // A window moved, or text selected, puts nothing on the drag selection: no new owner.
    if (!buttonHeld_ || ownerChanges_ == ownerChangesAtPress_ || drag_ != Drag::none) return;
    heldAt_.reset();
    takesDrop_ = false;
    files_.clear();
    // The app's own drags carry things out of the island, not towards it.
    if (isOwnWindow(owner)) {
        drag_ = Drag::noFiles;
        return;
    }
    drag_ = Drag::detecting;
    dragSource_ = owner;
    showTarget(true);
    detectFiles();
}

bool X11PointerMonitor::isOwnWindow(xcb_window_t window) const
{
    return ownIds_ && (window & ~ownIds_->second) == ownIds_->first;
}

void X11PointerMonitor::detectFiles()
{
    // A source lists its types on its window only when it has more than fit in the enter
    // message, and not before it has the selection (Qt writes the list just after taking it,
    // GTK at the drag's first enter). Without the list the list of files itself is asked for:
    // Qt refuses the selection's TARGETS.
    const std::optional<Property> typeList =
        connection_.readProperty(dragSource_, connection_.atom("XdndTypeList"), kMaxTypes * 4, false);
    if (typeList) {
        checkTypes(atomList(typeList));
    } else {
        requestConversion(connection_.atom("text/uri-list"), XCB_CURRENT_TIME);
    }
}

void X11PointerMonitor::checkTypes(const QList<xcb_atom_t>& types)
{
    const xcb_atom_t uriList = connection_.atom("text/uri-list");
    if (uriList != XCB_ATOM_NONE && types.contains(uriList)) {
        requestConversion(uriList, XCB_CURRENT_TIME);
    } else {
        decide(false);
    }
}

void X11PointerMonitor::askAtPosition()
{
    if (drag_ != Drag::detecting || pendingTarget_ || !positionTime_ || askedAt_ == positionTime_) return;
    requestConversion(connection_.atom("text/uri-list"), *positionTime_);
}

void X11PointerMonitor::requestConversion(xcb_atom_t target, xcb_timestamp_t time)
{
    pendingTarget_ = target;
    askedAt_ = time;
    xcb_convert_selection(connection_.get(), window_, xdndSelection_, target, connection_.atom(kAnswerProperty), time);
    connection_.flush();
}

void X11PointerMonitor::handleSelectionNotify(const xcb_selection_notify_event_t& event)
{
    if (event.requestor != window_) return;
    xcb_connection_t* c = connection_.get();
    // A refusal names no property, and Qt's no target either.
    const bool refused = event.property == XCB_ATOM_NONE;
    const bool awaited = drag_ == Drag::detecting && pendingTarget_ && (event.target == *pendingTarget_ || refused) &&
                         event.selection == xdndSelection_;
    if (!awaited) {
        // The answer to a drag since forgotten, by a press or a release.
        if (event.property != XCB_ATOM_NONE) xcb_delete_property(c, window_, event.property);
        connection_.flush();
        return;
    }
    pendingTarget_.reset();
    if (refused) {
        // Qt answers only a question of its drag's own time, which is known to the drop target
        // the drag is over (its own window, where most drags start) and to no one else; GTK
        // turns away a type it does not have. Where the drag comes over the target, it is asked
        // again, as a drop target asks, at the time of its position there.
        askAtPosition();
        return;
    }
    // Anything but a whole list of text/uri-list (an INCR transfer, another type, a list over
    // the limit) carries no files we take.
    const std::optional<Property> list = connection_.readProperty(window_, event.property, UriList::kMaxBytes, true);
    connection_.flush();
    const bool valid = list && list->complete && list->type == event.target && list->format == 8;
    const QList<QUrl> urls = valid ? UriList::parse(list->bytes) : QList<QUrl>();
    const bool files = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) {
        return url.scheme().compare(u"file", Qt::CaseInsensitive) == 0;
    });
    if (files) files_ = urls;
    decide(files);
}

void X11PointerMonitor::handleClientMessage(const xcb_client_message_event_t& event)
{
    const std::optional<XdndMessage> message = readXdndMessage(event, target_, xdndMessageTypes_);
    if (!message) return;
    switch (message->kind) {
    case XdndMessage::Kind::enter: {
        if (drag_ != Drag::detecting) return;
        const QList<xcb_atom_t> types =
            message->typesListed ? atomList(connection_.readProperty(message->source, connection_.atom("XdndTypeList"),
                                                                     kMaxTypes * 4, false))
                                 : message->types;
        if (!types.contains(connection_.atom("text/uri-list"))) decide(false);
        return;
    }
    case XdndMessage::Kind::position:
        // Every position is answered, whatever became of the drag, so that the source goes on:
        // the watched zone takes no drop, the island (grown since the source looked) does.
        heldSource_ = message->source;
        heldAt_ = logical(message->position);
        takesDrop_ = heldOverIsland();
        answerDragSource(message->source, "XdndStatus", kWantsEveryPosition | (takesDrop_ ? kTakesDrop : 0));
        if (drag_ == Drag::files) emit fileDragMoved(*heldAt_);
        if (drag_ != Drag::detecting) return;
        positionTime_ = message->time;
        askAtPosition();
        return;
    case XdndMessage::Kind::leave:
        heldAt_.reset();
        takesDrop_ = false;
        // Out of the zone, or into the island: where the pointer is now tells.
        if (drag_ != Drag::files) return;
        if (const std::optional<QPointF> position = pointerPosition()) emit fileDragMoved(*position);
        return;
    case XdndMessage::Kind::drop: {
        // Let go where the island has grown under the drag: its files, read as it was found to
        // carry them, go to the island. Anywhere else over the target the drop is refused. The
        // source hears at once and waits for nothing.
        const bool taken = takesDrop_ && heldAt_ && message->source == heldSource_;
        answerDragSource(message->source, "XdndFinished", taken ? kTakesDrop : 0);
        if (taken) emit filesDropped(*heldAt_, std::exchange(files_, {}));
        heldAt_.reset();
        takesDrop_ = false;
        return;
    }
    }
}

void X11PointerMonitor::answerDragSource(xcb_window_t source, const QByteArray& message, std::uint32_t flags)
{
    xcb_client_message_event_t answer;
    std::memset(&answer, 0, sizeof answer);
    answer.response_type = XCB_CLIENT_MESSAGE;
    answer.format = 32;
    answer.window = source;
    answer.type = connection_.atom(message);
    answer.data.data32[0] = target_;
    answer.data.data32[1] = flags;
    // The action taken: in the status after its rectangle, in the finish at once.
    const bool status = message == "XdndStatus";
    if (flags & kTakesDrop) answer.data.data32[status ? 4 : 2] = connection_.atom("XdndActionCopy");
    xcb_send_event(connection_.get(), 0, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    connection_.flush();
}

bool X11PointerMonitor::heldOverIsland() const
{
    return drag_ == Drag::files && heldAt_ && island_.contains(heldAt_->toPoint());
}

void X11PointerMonitor::answerHeldDrag()
{
    // Once the button is up the source's answer stands: its drop may be on its way.
    if (drag_ != Drag::files || heldOverIsland() == takesDrop_) return;
    takesDrop_ = !takesDrop_;
    answerDragSource(heldSource_, "XdndStatus", kWantsEveryPosition | (takesDrop_ ? kTakesDrop : 0));
}

void X11PointerMonitor::showTarget(bool show)
{
    if (target_ == XCB_WINDOW_NONE) return;
    show = show && !zone_.isEmpty();
    xcb_connection_t* c = connection_.get();
    if (!show) {
        if (!std::exchange(targetShown_, false)) return;
        xcb_unmap_window(c, target_);
        connection_.flush();
        return;
    }
    // Over the zone, above every other window, cut away where the island is.
    const qreal ratio = deviceRatio();
    const auto device = [ratio](const QRect& rect) {
        return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
    };
    const QRect bounds = device(zone_);
    const std::uint32_t frame[] = {std::uint32_t(bounds.x()), std::uint32_t(bounds.y()), std::uint32_t(bounds.width()),
                                   std::uint32_t(bounds.height()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, target_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         frame);
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : QRegion(zone_) - island_) {
        const QRect part = device(rect).translated(-bounds.topLeft());
        rectangles.push_back({std::int16_t(part.x()), std::int16_t(part.y()), std::uint16_t(part.width()),
                              std::uint16_t(part.height())});
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, target_, 0, 0,
                         std::uint32_t(rectangles.size()), rectangles.data());
    if (!std::exchange(targetShown_, true)) xcb_map_window(c, target_);
    connection_.flush();
}

void X11PointerMonitor::decide(bool files)
{
    drag_ = files ? Drag::files : Drag::noFiles;
    if (!files) {
        showTarget(false);
        return;
    }
    if (const std::optional<QPointF> position = pointerPosition()) emit fileDragMoved(*position);
    answerHeldDrag();
}

void X11PointerMonitor::resetDrag()
{
    drag_ = Drag::none;
    dragSource_ = XCB_WINDOW_NONE;
    pendingTarget_.reset();
    positionTime_.reset();
    askedAt_.reset();
    showTarget(false);
}

void X11PointerMonitor::handleLost()
{
    // Whoever follows the drag must not wait for a release that will never be reported.
    buttonHeld_ = false;
    const bool reported = drag_ == Drag::files;
    drag_ = Drag::none;
    pendingTarget_.reset();
    targetShown_ = false;
    if (reported) emit fileDragReleased();
}

std::optional<QPointF> X11PointerMonitor::pointerPosition()
{
    xcb_connection_t* c = connection_.get();
    xcb_query_pointer_reply_t* raw = xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr);
    if (!raw) return std::nullopt;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(raw, &std::free);
    return logical(QPoint(reply->root_x, reply->root_y));
}

QPointF X11PointerMonitor::logical(QPoint devicePosition) const
{
    // The display counts device pixels; the app places windows in logical ones.
    return QPointF(devicePosition) / deviceRatio();
}
