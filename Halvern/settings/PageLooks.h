#pragma once

#include <QString>

// How a status row of a settings page reads: a symbol in one of three tones, a title, a second
// line and, where the row offers one, its button's title (empty: no button).
struct StatusRowLook {
    enum class Tone { positive, warning, neutral };

    QString symbol;
    Tone tone = Tone::neutral;
    QString title;
    QString subtitle;
    QString buttonTitle;

    friend bool operator==(const StatusRowLook&, const StatusRowLook&) = default;
};
