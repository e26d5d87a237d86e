#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

// Reads chosen members out of the text of one JSON object without building a document: the
// whole text is checked as JSON, but only the values asked for are kept, as the
// text they are written as, to be read further where needed. A long log line whose few numbers
// count costs a walk over its bytes rather than a tree of everything it holds.
class JsonMembers {
public:
    // Arrays and objects nested deeper than this are no JSON here.
    static constexpr int maxDepth = 1024;

    // The text of the values of the members named `names`, at the same places in `values` (the
    // last, for a name written twice; empty for a name not there); false when `text` is not one
    // JSON object with nothing but white space around it.
    static bool read(QByteArrayView text, std::span<const QByteArrayView> names, std::span<QByteArrayView> values);
    // The string a value's text writes, its escapes undone; none when it writes no string.
    static std::optional<QString> string(QByteArrayView value);
    // The bytes of a string written without escapes, as they stand; none for any other value.
    static std::optional<QByteArrayView> plainString(QByteArrayView value);
    // The number a value's text writes; none when it writes no number or one beyond a double's
    // range.
    static std::optional<double> number(QByteArrayView value);
};
