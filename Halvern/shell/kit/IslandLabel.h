#pragma once

#include "foundation/SpringAnimator.h"
#include "shell/kit/IslandLabelRules.h"
#include "shell/kit/IslandTheme.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class FrameTicker;
class QPainter;
class Scheduler;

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
    ~IslandLabel() override;

    // Each setter repaints, and asks for a new layout when the natural size changes, only
    // when the value changes.
    void setSymbol(const QString& symbol);
    void setText(const QString& text);
    void setColor(const QColor& color);
    // Keeps room for the widest of `texts`, set as this label sets its own, so a text that
    // counts ("9:59" to "10:00", "80" to "160") keeps the label's width, and the chip around it
    // its size.
    void reserveWidthOf(const QStringList& texts);
    // Like setText, but the digits that change roll: the old ones leave upwards while the new
    // ones rise into their place, moved by `spring` on `scheduler`'s frames.
    void rollText(const QString& text, Scheduler& scheduler, Spring spring);
    // Whether a roll is under way.
    bool isRolling() const { return roll_.isMoving(); }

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
    // Characters whose cell lies wholly left or right of `within` (when given) are not set.
    static void drawFixedDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
                                const QRectF& within = {});
    // The left edge and room of each character of `text` set in fixed digit cells from x = 0.
    static std::vector<std::pair<double, double>> fixedDigitCells(const QFont& font, const QString& text);

    QSize sizeHint() const override;

    // Paints the label as it would read `text`, on the ground already painted; characters set
    // in fixed digit cells wholly outside `within` (when given) are left out.
    void paintLine(QPainter& painter, const QString& text, const QRectF& within = {}) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSide() const;
    double textWidth() const;
    double textWidth(const QString& text) const;
    // Where the text starts, right of the symbol.
    double textLeft() const;
    // Whether the text is set in fixed digit cells as it is now (not rolling, not elided).
    bool drawsFixedDigits() const;
    // The pixels of the cells that differ between `from` and the text now, set in fixed digit
    // cells; empty when the two differ in length.
    QRect changedCells(const QString& from) const;
    void paintRoll(QPainter& painter, const QRectF& box) const;

    QString symbol_;
    QString text_;
    Style style_;
    QFont font_;
    double reservedWidth_ = 0;
    // The roll from `rolledFrom_` to `text_`: 0 just begun, 1 done.
    QString rolledFrom_;
    SpringAnimator roll_{1};
    bool groundedOnce_ = false;  // opaque for the repaint of a text change alone
    std::unique_ptr<FrameTicker> rollFrames_;
};
