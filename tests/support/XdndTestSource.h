#pragma once

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QPoint>

#include <array>
#include <cstdint>

// A drag-and-drop source on an X display, as a file manager or an editor is at the start of a
// drag: it owns the XdndSelection with a window of its own, may list its types on that window
// (XdndTypeList), and answers requests for the selection's TARGETS and its data. Its
// connection is read on the event loop of the thread that made it. Answers can be made
// malformed, as a careless or hostile program would make them. It can also speak to a drop
// target as a source does over the target's window: enter, position, drop.
class XdndTestSource final {
public:
    struct Answers {
        // Whether the types are listed on the window too; otherwise only TARGETS tells them.
        bool typeListOnWindow = true;
        QByteArray targetsType = "ATOM";
        int targetsFormat = 32;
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

    // How many requests for `target` this source has answered since the drag began.
    int answered(const QByteArray& target);

    // The drag reaches `target` (up to three of its types announced in the message), moves
    // over it to `rootPosition`, and is let go there.
    void enter(xcb_window_t target);
    void position(xcb_window_t target, QPoint rootPosition);
    void drop(xcb_window_t target);
    // Whether the target accepted the drag in its last status message; whether it said it
    // finished with the drop.
    bool accepted() const { return accepted_; }
    bool finished() const { return finished_; }

private:
    void handle(const xcb_generic_event_t& event);
    void answer(const xcb_selection_request_event_t& request);
    void sendToTarget(xcb_window_t target, const QByteArray& message, std::array<std::uint32_t, 4> data);

    X11Connection connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    QList<xcb_atom_t> types_;
    QByteArray data_;
    Answers answers_;
    QList<xcb_atom_t> answeredTargets_;
    bool accepted_ = false;
    bool finished_ = false;
};
