#include "shell/kit/IslandLabel.h"

#include "shell/kit/FontFaces.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/OwnGround.h"
#include "shell/kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <tuple>

IslandLabel::IslandLabel(QString symbol, QString text, Style style, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , text_(std::move(text))
    , style_(std::move(style))
    , font_(font(style_.fontSize, style_.weight))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

IslandLabel::~IslandLabel() = default;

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
    const QSize before = sizeHint();
    const QString from = std::exchange(text_, text);
    if (sizeHint() != before) {
        updateGeometry();
    } else if (!isRolling() && OwnGround::follow(*this)) {
        // A count that keeps its size repaints this label alone, on the island's body, and of
        // it the digits that changed; once painted, what lies under it may show again. It is
        // painted now rather than on the event loop's next turn: a count changes on a tick,
        // and that turn would be one more pass through the loop and its system calls.
        groundedOnce_ = true;
        if (const QRect changed = changedCells(from); !changed.isEmpty()) {
            repaint(changed);
            return;
        }
    }
    update();
}

double IslandLabel::textLeft() const { return symbol_.isEmpty() ? 0 : symbolSide() + spacing; }

bool IslandLabel::drawsFixedDigits() const
{
    return style_.monospacedDigits && !roll_.isMoving() && !text_.isEmpty() &&
           textWidth() <= std::max(0.0, width() - textLeft()) + 0.5;
}

QRect IslandLabel::changedCells(const QString& from) const
{
    if (from.size() != text_.size() || !drawsFixedDigits()) return {};
    const auto cells = fixedDigitCells(font_, text_);
    double left = width(), right = 0;
    for (qsizetype i = 0; i < text_.size(); ++i) {
        if (from[i] == text_[i]) continue;
        const auto [cellLeft, room] = cells[std::size_t(i)];
        left = std::min(left, cellLeft);
        right = std::max(right, cellLeft + room);
    }
    if (right <= left) return {};
    // A pixel either side for the edges a glyph's smoothing reaches.
    const QRectF span(textLeft() + left - 1, 0, right - left + 2, height());
    return span.toAlignedRect() & rect();
}

void IslandLabel::rollText(const QString& text, Scheduler& scheduler, Spring spring)
{
    if (text == text_) return;
    // A roll that is cut short starts again from what was last asked for.
    rolledFrom_ = text_;
    setText(text);
    if (!rollFrames_) {
        rollFrames_ = std::make_unique<FrameTicker>(scheduler, [this](double seconds) {
            roll_.step(seconds);
            // On the island's body the roll's frames repaint this label alone; at rest it lets
            // what lies under it show again.
            if (roll_.isMoving()) {
                OwnGround::follow(*this);
            } else {
                setAttribute(Qt::WA_OpaquePaintEvent, false);
            }
            update();
            return roll_.isMoving();
        });
    }
    roll_.jumpTo(0);
    roll_.animateTo(1, spring);
    if (roll_.isMoving()) rollFrames_->start();
}

void IslandLabel::setColor(const QColor& color)
{
    if (color == style_.color) return;
    style_.color = color;
    update();
}

void IslandLabel::reserveWidthOf(const QStringList& texts)
{
    double widest = 0;
    for (const QString& text : texts) widest = std::max(widest, textWidth(text));
    if (widest == reservedWidth_) return;
    reservedWidth_ = widest;
    updateGeometry();
}

double IslandLabel::symbolSide() const
{
    return symbol_.isEmpty() ? 0 : std::ceil(style_.fontSize * SymbolIcon::kEmPerFontSize);
}

namespace {

double widthOfCells(const std::vector<std::pair<double, double>>& cells)
{
    return cells.empty() ? 0 : cells.back().first + cells.back().second;
}

}  // namespace

double IslandLabel::fixedDigitsWidth(const QFont& font, const QString& text)
{
    return widthOfCells(fixedDigitCells(font, text));
}

std::vector<std::pair<double, double>> IslandLabel::fixedDigitCells(const QFont& font, const QString& text)
{
    const double digitCell = FontFaces::widestDigit(font);
    std::vector<std::pair<double, double>> cells;
    cells.reserve(std::size_t(text.size()));
    double x = 0;
    for (const QChar c : text) {
        const double room = c.isDigit() ? digitCell : FontFaces::advance(font, c);
        cells.emplace_back(x, room);
        x += room;
    }
    return cells;
}

void IslandLabel::drawFixedDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
                                  const QRectF& within)
{
    const QFont& font = painter.font();
    const QFontMetricsF metrics(font);
    const auto cells = fixedDigitCells(font, text);
    const double width = widthOfCells(cells);
    double x = box.left();
    if (alignment & Qt::AlignRight) x = box.right() - width;
    if (alignment & Qt::AlignHCenter) x = box.center().x() - width / 2;
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double advance = FontFaces::advance(font, text[i]);
        const auto [left, room] = cells[std::size_t(i)];
        if (within.isValid() && (x + left + room < within.left() || x + left > within.right())) continue;
        const QPointF origin(x + left + (room - advance) / 2, baseline);
        // The character's glyphs as shaped once; text is shaped anew on every draw.
        if (const QGlyphRun glyph = FontFaces::glyph(font, text[i]); !glyph.isEmpty()) {
            painter.drawGlyphRun(origin, glyph);
        } else {
            painter.drawText(origin, QString(text[i]));
        }
    }
}

void IslandLabel::paintRoll(QPainter& painter, const QRectF& box) const
{
    const QFontMetricsF metrics(font_);
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    const double travel = metrics.height();
    const double t = std::clamp(roll_.value(), 0.0, 1.0);
    painter.save();
    painter.setClipRect(box);
    // One side of the roll: `offset` moves its changed characters, `opacity` fades them.
    const auto drawSide = [&](const QString& text, const std::vector<bool>& changed, double offset, double opacity,
                              bool drawSteady) {
        const auto cells =
            style_.monospacedDigits ? fixedDigitCells(font_, text) : std::vector<std::pair<double, double>>{};
        double x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const double advance = metrics.horizontalAdvance(text[i]);
            double left = x, room = advance;
            if (!cells.empty()) std::tie(left, room) = cells[std::size_t(i)];
            x += room;
            const bool moves = changed[std::size_t(i)];
            if (!moves && !drawSteady) continue;
            painter.setOpacity(moves ? opacity : 1.0);
            painter.drawText(QPointF(box.left() + left + (room - advance) / 2, baseline + (moves ? offset : 0)),
                             QString(text[i]));
        }
    };
    drawSide(rolledFrom_, NumericRoll::changed(text_, rolledFrom_), -t * travel, 1 - t, false);
    drawSide(text_, NumericRoll::changed(rolledFrom_, text_), (1 - t) * travel, t, true);
    painter.restore();
}

double IslandLabel::textWidth() const { return textWidth(text_); }

double IslandLabel::textWidth(const QString& text) const
{
    if (text.isEmpty()) return 0;
    return style_.monospacedDigits ? fixedDigitsWidth(font_, text) : QFontMetricsF(font_).horizontalAdvance(text);
}

QSize IslandLabel::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    const double textWidth = text_.isEmpty() ? 0 : std::max(this->textWidth(), reservedWidth_);
    const double gap = !symbol_.isEmpty() && !text_.isEmpty() ? spacing : 0;
    const double height = std::max(symbolSide(), text_.isEmpty() ? 0 : metrics.height());
    return {static_cast<int>(std::ceil(symbolSide() + gap + textWidth)), static_cast<int>(std::ceil(height))};
}

void IslandLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    OwnGround::paint(*this, painter);
    paintLine(painter, text_, QRectF(event->rect()));
    if (std::exchange(groundedOnce_, false) && !isRolling()) setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void IslandLabel::paintLine(QPainter& painter, const QString& text, const QRectF& within) const
{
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
    if (text.isEmpty()) return;
    const QRectF box(x, area.top(), std::max(0.0, area.right() - x), area.height());
    painter.setFont(font_);
    painter.setPen(style_.color);
    if (text == text_ && roll_.isMoving() && textWidth() <= box.width() + 0.5) {
        paintRoll(painter, box);
    } else if (style_.monospacedDigits && textWidth(text) <= box.width() + 0.5) {
        drawFixedDigits(painter, box, Qt::AlignLeft | Qt::AlignVCenter, text, within);
    } else {
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font_).elidedText(text, Qt::ElideRight, box.width()));
    }
}
