#pragma once

#include "shell/IslandTheme.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// A line of island text: an optional system symbol followed by an optional text, in one
// colour, on one line. Its size hint is its natural size, so `CompactFlanks` can measure it;
// narrower than that, the text is elided at its end.
class IslandLabel final : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double fontSize = 12;
        QFont::Weight weight = QFont::Medium;
        QColor color = IslandTheme::primary();
        // Digits in cells of one width, so a changing number keeps its place.
        bool monospacedDigits = false;
    };

    IslandLabel(QString symbol, QString text, Style style, QWidget* parent = nullptr);

    // Each setter repaints, and asks for a new layout when the natural size changes, only
    // when the value changes.
    void setSymbol(const QString& symbol);
    void setText(const QString& text);
    void setColor(const QColor& color);

    const QString& symbol() const { return symbol_; }
    const QString& text() const { return text_; }
    QColor color() const { return style_.color; }

    // Between the symbol and the text.
    static constexpr double spacing = 6;
    // The island's text face at a pixel size and weight.
    static QFont font(double pixelSize, QFont::Weight weight);
    // The face's digits are proportional and Qt offers no switch for tabular ones, so digits
    // that must keep their place are set one by one, each centred in a cell as wide as the
    // widest digit.
    static double fixedDigitsWidth(const QFont& font, const QString& text);
    static void drawFixedDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSide() const;
    double textWidth() const;

    QString symbol_;
    QString text_;
    Style style_;
    QFont font_;
};

// A level from 0 to 1 as the island shows it: level × 100 rounded to a whole number (halves
// away from zero, not clamped) and a percent sign; an absent level reads 0%.
QString percentText(std::optional<double> level);
