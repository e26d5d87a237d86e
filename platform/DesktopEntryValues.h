#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Values of a desktop entry, as far as the app writes and reads them: its autostart entry, and
// the program an installed entry names. Read entries come from folders other programs write too:
// any bytes.
namespace DesktopEntryValues {

// The value of the first `key` of the entry's main group ("[Desktop Entry]"), trimmed, its
// escapes still in place; none without one.
std::optional<QString> mainGroupValue(const QByteArray& entry, QStringView key);

// `program` as the first argument of an Exec value: quoted, the characters special inside quotes
// escaped, "%" doubled, then with the escapes every string value of an entry uses.
QString execArgument(const QString& program);

// The program the main group's Exec value starts: its first argument with those escapes and
// quotes undone. None without an Exec key, for a value without an argument, or for a quote
// left open.
std::optional<QString> execProgram(const QByteArray& entry);

}  // namespace DesktopEntryValues
