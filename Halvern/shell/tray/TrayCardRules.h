#pragma once

#include <QColor>
#include <QString>

// The card's outline: what its state says about the colour and width of its edge.
struct TrayCardBorder {
    QColor color;
    double width = 1;

    friend bool operator==(const TrayCardBorder&, const TrayCardBorder&) = default;
};
TrayCardBorder trayCardBorder(bool selected, bool copied, bool focused);

// A hover button's help and accessible name, by its symbol: the pin star, or the trash.
struct TrayCardButtonTexts {
    QString tooltip;
    QString accessibleName;

    friend bool operator==(const TrayCardButtonTexts&, const TrayCardButtonTexts&) = default;
};
TrayCardButtonTexts trayCardButtonTexts(const QString& symbol);
