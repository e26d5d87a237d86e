#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Text of another program (a command to approve, a file's name) as the user reads it to decide:
// characters that draw nothing, reorder what follows or control a terminal (format characters
// such as zero-width spaces, bidirectional marks and overrides, controls, and every space but
// U+0020) show as \u{XXXX}, a run of one such character as \u{XXXX}×N, a tab as \t. Line breaks
// stay, unless `oneLine`: each run of them then shows as " ↵ " (none at either end).
QString visibleText(const QString& text, bool oneLine);

// Bytes meant as UTF-8 text (a file's name as the disk holds it) shown as visibleText() shows
// text, with each byte that belongs to no valid UTF-8 sequence as \xNN.
QString visibleBytes(const QByteArray& bytes, bool oneLine);
// Whether the bytes are valid UTF-8 from end to end.
bool isValidUtf8(const QByteArray& bytes);

// The same, piece by piece: each piece one thing the reader sees (a character with its marks,
// an escape, a tab or a line break's mark) beside the text it stands for, so that a text can be
// shortened between pieces and never inside an escape.
struct VisiblePiece {
    QString shown;
    QString source;
};
QList<VisiblePiece> visiblePieces(const QString& text, bool oneLine);
