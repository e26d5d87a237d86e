#include "shell/IslandLabel.h"

#include "shell/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

IslandLabel::IslandLabel(QString symbol, QString text, Style style, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , text_(std::move(text))
    , style_(std::move(style))
    , font_(font(style_.fontSize, style_.weight))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont IslandLabel::font(double pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void IslandLabel::setSymbol(const QString& symbol)
{
    if (symbol == symbol_) return;
    const bool resized = symbol.isEmpty() != symbol_.isEmpty();
    symbol_ = symbol;
    if (resized) updateGeometry();
    update();
}

void IslandLabel::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void IslandLabel::setColor(const QColor& color)
{
    if (color == style_.color) return;
    style_.color = color;
    update();
}

double IslandLabel::symbolSide() const
{
    return symbol_.isEmpty() ? 0 : std::ceil(style_.fontSize * SymbolIcon::kEmPerFontSize);
}

double IslandLabel::fixedDigitsWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit) cell = std::max(cell, metrics.horizontalAdvance(QChar(digit)));
    double width = 0;
    for (const QChar c : text) width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

void IslandLabel::drawFixedDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit) cell = std::max(cell, metrics.horizontalAdvance(QChar(digit)));
    const double width = fixedDigitsWidth(painter.font(), text);
    double x = box.left();
    if (alignment & Qt::AlignRight) x = box.right() - width;
    if (alignment & Qt::AlignHCenter) x = box.center().x() - width / 2;
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        const double room = c.isDigit() ? cell : advance;
        painter.drawText(QPointF(x + (room - advance) / 2, baseline), QString(c));
        x += room;
    }
}

double IslandLabel::textWidth() const
{
    if (text_.isEmpty()) return 0;
    return style_.monospacedDigits ? fixedDigitsWidth(font_, text_) : QFontMetricsF(font_).horizontalAdvance(text_);
}

QSize IslandLabel::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    const double textWidth = this->textWidth();
    const double gap = !symbol_.isEmpty() && !text_.isEmpty() ? spacing : 0;
    const double height = std::max(symbolSide(), text_.isEmpty() ? 0 : metrics.height());
    return {static_cast<int>(std::ceil(symbolSide() + gap + textWidth)), static_cast<int>(std::ceil(height))};
}

void IslandLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF area = rect();
    double x = area.left();

    if (!symbol_.isEmpty()) {
        const double side = symbolSide();
        SymbolIcon::paint(painter, symbol_, QRectF(x, area.center().y() - side / 2, side, side), style_.fontSize,
                          style_.color);
        x += side + spacing;
    }
    if (!text_.isEmpty()) {
        const QFontMetricsF metrics(font_);
        const QRectF box(x, area.top(), std::max(0.0, area.right() - x), area.height());
        painter.setFont(font_);
        painter.setPen(style_.color);
        if (style_.monospacedDigits && textWidth() <= box.width() + 0.5) {
            drawFixedDigits(painter, box, Qt::AlignLeft | Qt::AlignVCenter, text_);
        } else {
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(text_, Qt::ElideRight, box.width()));
        }
    }
}

QString percentText(std::optional<double> level)
{
    const double percent = level.value_or(0) * 100;
    // llround takes halves away from zero; a level that is no number reads 0.
    const long long whole = std::isfinite(percent) ? std::llround(percent) : 0;
    return QStringLiteral("%1%").arg(whole);
}
