#include "platform/x11/XcbAtoms.h"

#include <cstdlib>
#include <utility>
#include <vector>

xcb_atom_t XcbAtoms::atom(const QByteArray& name)
{
    if (const auto found = atoms_.constFind(name); found != atoms_.constEnd()) return *found;
    intern({name});
    return atoms_.value(name, XCB_ATOM_NONE);
}

void XcbAtoms::intern(std::initializer_list<QByteArray> names)
{
    if (!connection_ || xcb_connection_has_error(connection_)) return;
    std::vector<std::pair<QByteArray, xcb_intern_atom_cookie_t>> asked;
    for (const QByteArray& name : names) {
        if (atoms_.contains(name)) continue;
        asked.emplace_back(name,
                           xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.constData()));
    }
    for (const auto& [name, cookie] : asked) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        if (reply && reply->atom != XCB_ATOM_NONE) atoms_.insert(name, reply->atom);
        std::free(reply);
    }
}
