#include "XdndTestSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

XdndTestSource::XdndTestSource(const QByteArray& displayName)
    : connection_(displayName)
{
    if (!isOpen()) return;
    xcb_connection_t* c = connection_.get();
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connection_.sync();
}

void XdndTestSource::beginDrag(const QList<QByteArray>& types, const QByteArray& data, const Answers& answers)
{
    if (!isOpen()) return;
    xcb_connection_t* c = connection_.get();
    types_.clear();
    for (const QByteArray& type : types) types_.append(connection_.atom(type));
    data_ = data;
    answers_ = answers;
    answeredTargets_.clear();
    refusedTargets_.clear();
    positionTime_ = XCB_CURRENT_TIME;
    dropTime_ = XCB_CURRENT_TIME;
    // Both toolkits keep one window for all their drags, and leave the last list on it.
    xcb_delete_property(c, window_, connection_.atom("XdndTypeList"));
    xcb_set_selection_owner(c, window_, connection_.atom("XdndSelection"), XCB_CURRENT_TIME);
    if (answers.toolkit == Toolkit::qt) listTypes();
    connection_.sync();
}

void XdndTestSource::listTypes()
{
    if (types_.size() <= 3) return;
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, connection_.atom("XdndTypeList"),
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(types_.size()), types_.constData());
}

int XdndTestSource::answered(const QByteArray& target)
{
    return static_cast<int>(answeredTargets_.count(connection_.atom(target)));
}

int XdndTestSource::refused(const QByteArray& target)
{
    return static_cast<int>(refusedTargets_.count(connection_.atom(target)));
}

void XdndTestSource::handle(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
    if (type != XCB_CLIENT_MESSAGE) return;
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.type == connection_.atom("XdndStatus")) accepted_ = (message.data.data32[1] & 1) != 0;
    if (message.type == connection_.atom("XdndFinished")) finished_ = true;
}

void XdndTestSource::enter(xcb_window_t target)
{
    // Protocol version 5, the types in the message itself.
    constexpr std::uint32_t version = 5;
    std::array<std::uint32_t, 4> data{version << 24, 0, 0, 0};
    for (qsizetype i = 0; i < std::min<qsizetype>(types_.size(), 3); ++i)
        data[static_cast<std::size_t>(i) + 1] = types_[i];
    if (types_.size() > 3) data[0] |= 1;  // the list is on the window
    if (answers_.toolkit == Toolkit::gtk) listTypes();
    accepted_ = finished_ = false;
    sendToTarget(target, "XdndEnter", data);
}

void XdndTestSource::position(xcb_window_t target, QPoint rootPosition)
{
    const auto packed = static_cast<std::uint32_t>(rootPosition.x() << 16 | (rootPosition.y() & 0xffff));
    positionTime_ = nextPositionTime_++;
    sendToTarget(target, "XdndPosition", {0, packed, positionTime_, connection_.atom("XdndActionCopy")});
}

void XdndTestSource::leave(xcb_window_t target) { sendToTarget(target, "XdndLeave", {0, 0, 0, 0}); }

void XdndTestSource::drop(xcb_window_t target)
{
    // Qt answers for a drop by the time its message carries, and stops answering for the drag.
    dropTime_ = nextPositionTime_++;
    positionTime_ = XCB_CURRENT_TIME;
    sendToTarget(target, "XdndDrop", {0, dropTime_, 0, 0});
}

void XdndTestSource::sendToTarget(xcb_window_t target, const QByteArray& message, std::array<std::uint32_t, 4> data)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = connection_.atom(message);
    event.data.data32[0] = window_;
    for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i + 1] = data[i];
    xcb_send_event(connection_.get(), 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    connection_.sync();
}

void XdndTestSource::answer(const xcb_selection_request_event_t& request)
{
    xcb_connection_t* c = connection_.get();
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    xcb_atom_t answeredProperty = property;
    const bool qt = answers_.toolkit == Toolkit::qt;
    const bool drags = request.time == positionTime_ || (dropTime_ != XCB_CURRENT_TIME && request.time == dropTime_);
    if (qt && !drags) {
        answeredProperty = XCB_ATOM_NONE;
    } else if (request.target == connection_.atom("TARGETS") && !qt) {
        QList<xcb_atom_t> targets{connection_.atom("TARGETS")};
        targets.append(types_);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(targets.size()), targets.constData());
    } else if (types_.contains(request.target)) {
        const xcb_atom_t type = answers_.dataType.isEmpty() ? request.target : connection_.atom(answers_.dataType);
        const int unit = answers_.dataFormat / 8;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type,
                            static_cast<std::uint8_t>(answers_.dataFormat),
                            static_cast<std::uint32_t>(data_.size() / unit), data_.constData());
    } else {
        answeredProperty = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = answeredProperty == XCB_ATOM_NONE && qt ? xcb_atom_t{XCB_ATOM_NONE} : request.target;
    notify.property = answeredProperty;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    // The requestor hears the answer before anything the test does next.
    connection_.sync();
    (answeredProperty == XCB_ATOM_NONE ? refusedTargets_ : answeredTargets_).append(request.target);
}
