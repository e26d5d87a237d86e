#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The estimated use of the agent plan's 5-hour and weekly windows.
struct ClaudePlanUsage {
    static QString fiveHourLabel() { return QStringLiteral("5-hour \u00B7 estimate"); }
    static QString weeklyLabel() { return QStringLiteral("Weekly \u00B7 estimate"); }

    struct Window {
        QString label;        // one of the two labels above
        double fraction = 0;  // share of the limit used, 0 to 1
        std::optional<QDateTime> resetsAt;
        friend bool operator==(const Window&, const Window&) = default;
    };

    QList<Window> windows;  // the 5-hour window, then the weekly one
    QDateTime fetchedAt;

    friend bool operator==(const ClaudePlanUsage&, const ClaudePlanUsage&) = default;
};
