#pragma once

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QPoint>

#include <array>
#include <cstdint>

// A drag-and-drop source on an X display, as a file manager or an editor is at the start of a
// drag: it owns the XdndSelection with a window of its own, lists its types on that window
// (XdndTypeList) when they are more than three, and answers requests for its data, each in the
// ways of Qt's or GTK's drags. Its connection is read on the event loop of the thread that made
// it. Answers can be made malformed, as a careless or hostile program would make them. It can
// also speak to a drop target as a source does over the target's window: enter, position,
// leave, drop.
class XdndTestSource final {
public:
    enum class Toolkit {
        // Takes the selection and then lists its types; refuses TARGETS; answers a request only
        // when it carries the drag's own time, which is CurrentTime until the drag is first
        // positioned over a drop target and from then on the time of its last position there,
        // also once it has left it. A refusal names neither a property nor a target.
        qt,
        // Lists its types at the drag's first enter; answers TARGETS, and any request whatever
        // its time. A refusal names the target asked for.
        gtk,
    };
    struct Answers {
        Toolkit toolkit = Toolkit::qt;
        // The type and format the data of any offered type is written in; empty: the type's own.
        QByteArray dataType = {};
        int dataFormat = 8;
    };

    explicit XdndTestSource(const QByteArray& displayName);
    XdndTestSource(const XdndTestSource&) = delete;
    XdndTestSource& operator=(const XdndTestSource&) = delete;

    bool isOpen() const { return connection_.isOpen(); }
    xcb_window_t window() const { return window_; }
    // Its connection, for messages a drag sends to the windows it passes over.
    X11Connection& connection() { return connection_; }

    // Takes the XdndSelection, offering `types` (MIME types) with `data` as the content of
    // each; returns once the server has handled it.
    void beginDrag(const QList<QByteArray>& types, const QByteArray& data, const Answers& answers);
    void beginDrag(const QList<QByteArray>& types, const QByteArray& data) { beginDrag(types, data, Answers()); }

    // How many requests for `target` this source has answered with its data since the drag
    // began; how many it turned away.
    int answered(const QByteArray& target);
    int refused(const QByteArray& target);

    // The drag reaches `target` (up to three of its types announced in the message), moves
    // over it to `rootPosition`, and is let go there.
    void enter(xcb_window_t target);
    void position(xcb_window_t target, QPoint rootPosition);
    void leave(xcb_window_t target);
    void drop(xcb_window_t target);
    // Whether the target accepted the drag in its last status message; whether it said it
    // finished with the drop.
    bool accepted() const { return accepted_; }
    bool finished() const { return finished_; }

private:
    void handle(const xcb_generic_event_t& event);
    void answer(const xcb_selection_request_event_t& request);
    void sendToTarget(xcb_window_t target, const QByteArray& message, std::array<std::uint32_t, 4> data);
    void listTypes();

    X11Connection connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    QList<xcb_atom_t> types_;
    QByteArray data_;
    Answers answers_;
    QList<xcb_atom_t> answeredTargets_;
    QList<xcb_atom_t> refusedTargets_;
    // The time of the drag's last position over a drop target; CurrentTime before the first.
    xcb_timestamp_t positionTime_ = XCB_CURRENT_TIME;
    xcb_timestamp_t nextPositionTime_ = 1000;
    // The time of the drop's message, by which Qt answers for the dropped data.
    xcb_timestamp_t dropTime_ = XCB_CURRENT_TIME;
    bool accepted_ = false;
    bool finished_ = false;
};
