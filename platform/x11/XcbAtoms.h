#pragma once

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <initializer_list>

// The atoms of one X connection, interned once and kept. Each atom asked for alone costs a round
// trip to the server; intern() asks for many at once and waits for the answers together.
class XcbAtoms {
public:
    explicit XcbAtoms(xcb_connection_t* connection = nullptr)
        : connection_(connection)
    {
    }

    // The connection the atoms are asked of, once it is open.
    void setConnection(xcb_connection_t* connection) { connection_ = connection; }

    // The atom of `name`; XCB_ATOM_NONE without a connection or when the server did not answer
    // (not kept, so that it is asked again).
    xcb_atom_t atom(const QByteArray& name);
    // Interns all of `names` not yet known in one round trip, so later atom() calls find them.
    void intern(std::initializer_list<QByteArray> names);

private:
    xcb_connection_t* connection_;
    QHash<QByteArray, xcb_atom_t> atoms_;
};
