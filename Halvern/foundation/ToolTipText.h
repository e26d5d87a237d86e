#pragma once

#include <QString>

// A text as a tooltip shows it literally, never as rich text: a command, a path or a title that
// came from outside may look like markup. Empty stays empty (no tooltip).
QString literalToolTip(const QString& text);
