#pragma once

#include <QColor>
#include <QString>

#include <functional>

class ActionRow;

// How a status row of a settings page reads: a symbol in one of three tones, a title, a second
// line and, where the row offers one, its button's title (empty: no button).
struct StatusRowLook {
    enum class Tone {
        positive,  // the accent colour
        good,      // green
        warning,   // orange
        neutral,   // secondary grey
    };

    QString symbol;
    Tone tone = Tone::neutral;
    QString title;
    QString subtitle;
    QString buttonTitle;

    friend bool operator==(const StatusRowLook&, const StatusRowLook&) = default;
};

QColor toneColor(StatusRowLook::Tone tone);
// An action row showing `look`; without a button title, the row has no button.
ActionRow* makeStatusRow(const StatusRowLook& look, bool divider, std::function<void()> action);
// Shows `look` on a row made by makeStatusRow.
void showStatus(ActionRow& row, const StatusRowLook& look);
