#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

// What other clients write on their windows, decoded without trusting it: any client may set
// any bytes of any type on its windows, so every reader checks type and format, caps lengths
// and tolerates parts that are missing.
namespace WindowProperties {

// Reads of other clients' properties stop here; titles are cut to this many characters.
constexpr std::uint32_t kMaxBytes = 64 * 1024;
constexpr qsizetype kMaxTitleLength = 512;

// The predefined atoms of the core protocol that these properties use.
constexpr std::uint32_t kAtom = 4;
constexpr std::uint32_t kCardinal = 6;
constexpr std::uint32_t kString = 31;
constexpr std::uint32_t kWindow = 33;

// One property's value as the server returned it: its type atom, its format (8, 16 or 32 bits
// per item) and its bytes, 32-bit items in the client's byte order.
struct Value {
    std::uint32_t type = 0;
    std::uint8_t format = 0;
    QByteArray bytes;
};

// The two parts of WM_CLASS: the instance (the program's resource name) and the class. Either
// may be empty when the window left it out.
struct WmClass {
    QString instance;
    QString className;
    friend bool operator==(const WmClass&, const WmClass&) = default;
};

// A window id held in a 32-bit property, typed WINDOW (as window managers write
// _NET_ACTIVE_WINDOW) or CARDINAL (as generic tools write it); none for 0 or anything else.
std::optional<std::uint32_t> windowId(const Value& value);
// The 32-bit items of a CARDINAL property, at most `maxCount`; none when it is no such list.
QList<std::uint32_t> cardinals(const Value& value, qsizetype maxCount);
// The items of a WINDOW list (_NET_CLIENT_LIST_STACKING), at most `maxCount`.
QList<std::uint32_t> windows(const Value& value, qsizetype maxCount);
// The items of an ATOM list (window state, window type), at most kMaxBytes / 4 of them.
QList<std::uint32_t> atoms(const Value& value);
// A process id from _NET_WM_PID; none unless a CARDINAL between 1 and the largest pid.
std::optional<qint32> processId(const Value& value);
// WM_CLASS: two strings separated (and ended) by NUL bytes; missing parts stay empty.
WmClass wmClass(const Value& value);
// A window title: _NET_WM_NAME (UTF8_STRING, whose atom the caller passes) or WM_NAME
// (STRING, Latin-1, or an older client's COMPOUND_TEXT, whose atom the caller passes too).
// Invalid text is replaced, the text ends at the first NUL and is cut to kMaxTitleLength
// characters; none when the value is no 8-bit text.
std::optional<QString> title(const Value& value, std::uint32_t utf8StringAtom, std::uint32_t compoundTextAtom = 0);
// COMPOUND_TEXT: ISO 2022 escapes switch the character set of either half of the byte range
// (ASCII and Latin-1 at the start), and UTF-8 may come between ESC % G and ESC % @. Sets it
// does not know and broken escapes give U+FFFD or nothing; control bytes other than tab and
// line feed are dropped.
QString compoundText(const QByteArray& bytes);
// The outer rectangle of a client window at `client` (root coordinates) with the frame the
// window manager drew around it (_NET_FRAME_EXTENTS: left, right, top, bottom). Implausible
// extents (missing, short, or larger than a screen could hold) count as no frame.
QRect outerRect(const QRect& client, const std::optional<Value>& frameExtents);

}  // namespace WindowProperties
