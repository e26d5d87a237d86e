#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>

#include <functional>

// A large button of an expanded card: a rounded plate in `fill` with an optional symbol and a
// label in `labelColor`. With a text it is as wide as its label needs (or as its layout
// stretches it); with a symbol alone it is a square.
class CardButton final : public QAbstractButton {
    Q_OBJECT
public:
    CardButton(QString symbol, QString text, QColor fill, QColor labelColor, QWidget* parent = nullptr);

    static constexpr double height = 30;
    // The plate of a button beside the card's main one.
    static QColor borderedFill();

    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor fill_;
    QColor labelColor_;
};

// A card's row of labelled buttons, rebuilt when the card's look asks for other buttons.
namespace CardButtonRow {

// Hides the buttons and empties `row`; each button goes once control is back in the event
// loop, as one of them may be the button whose click brought the change.
void retire(QList<CardButton*>& row);
// Adds a shown button labelled `title` on a plate of `fill` to the end of `row`: its
// accessible name is its label, and a click calls `clicked` (while `parent` lives).
void add(QList<CardButton*>& row, const QString& title, const QColor& fill, QWidget* parent,
         std::function<void()> clicked);
// Sets the row's buttons side by side at their natural sizes, `spacing` apart, the last one
// ending at `right` and each centred on `centreY`. Answers where a widget before the row ends:
// `spacing` before its first button, or `right` when the row is empty.
double placeFromRight(const QList<CardButton*>& row, double right, double centreY, double spacing);

}  // namespace CardButtonRow
