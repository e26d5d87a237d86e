#include "shell/kit/CardButton.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kFontSize = 14;
constexpr double kSymbolSize = 13;
constexpr double kPadding = 16;
constexpr double kRadius = 10;
}  // namespace

CardButton::CardButton(QString symbol, QString text, QColor fill, QColor labelColor, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , fill_(std::move(fill))
    , labelColor_(std::move(labelColor))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QColor CardButton::borderedFill() { return IslandTheme::white(0.12); }

QSize CardButton::sizeHint() const
{
    if (text().isEmpty()) return {int(height), int(height)};
    const QFontMetricsF metrics(IslandLabel::font(kFontSize, QFont::DemiBold));
    double width = metrics.horizontalAdvance(text()) + 2 * kPadding;
    if (!symbol_.isEmpty()) width += kSymbolSize * SymbolIcon::kEmPerFontSize + IslandLabel::spacing;
    return {int(std::ceil(width)), int(height)};
}

void CardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF plate = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(plate, kRadius, kRadius);
    if (isDown()) {
        // Held down, the plate dims the way a pressed control does.
        painter.setBrush(IslandTheme::black(0.25));
        painter.drawRoundedRect(plate, kRadius, kRadius);
    }

    const QFont font = IslandLabel::font(kFontSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double symbolSide = symbol_.isEmpty() ? 0 : kSymbolSize * SymbolIcon::kEmPerFontSize;
    const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const double gap = symbolSide > 0 && textWidth > 0 ? IslandLabel::spacing : 0;
    double x = plate.center().x() - (symbolSide + gap + textWidth) / 2;
    if (symbolSide > 0) {
        const QRectF box(x, plate.center().y() - symbolSide / 2, symbolSide, symbolSide);
        SymbolIcon::paint(painter, symbol_, box, kSymbolSize, labelColor_, QFont::DemiBold);
        x += symbolSide + gap;
    }
    if (textWidth > 0) {
        painter.setFont(font);
        painter.setPen(labelColor_);
        painter.drawText(QRectF(x, plate.top(), textWidth + 1, plate.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
}

namespace CardButtonRow {

void retire(QList<CardButton*>& row)
{
    for (CardButton* button : row) {
        button->hide();
        button->deleteLater();
    }
    row.clear();
}

void add(QList<CardButton*>& row, const QString& title, const QColor& fill, QWidget* parent,
         std::function<void()> clicked)
{
    auto* button = new CardButton({}, title, fill, IslandTheme::primary(), parent);
    button->setAccessibleName(title);
    QObject::connect(button, &CardButton::clicked, parent, std::move(clicked));
    button->show();
    row.append(button);
}

double placeFromRight(const QList<CardButton*>& row, double right, double centreY, double spacing)
{
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
        const QSize size = (*it)->sizeHint();
        right -= size.width();
        (*it)->setGeometry(QRectF(right, centreY - size.height() / 2.0, size.width(), size.height()).toRect());
        right -= spacing;
    }
    return right;
}

}  // namespace CardButtonRow
