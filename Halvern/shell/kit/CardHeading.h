#pragma once

#include <QFont>
#include <QString>

class QPainter;

// The heading of a transfer card (an upload, AirDrop): a title over a line of explanation,
// each on one line, its white space folded and an ellipsis where it does not fit. The card's
// mark stands to its left, a spinner may stand to its right.
namespace CardHeading {

QFont titleFont();
QFont subtitleFont();
// From the title's top to the explanation's bottom.
double height();
// Paints `title` over `subtitle` between `left` and `right`, from the top of the card.
void paint(QPainter& painter, double left, double right, const QString& title, const QString& subtitle);

}  // namespace CardHeading
