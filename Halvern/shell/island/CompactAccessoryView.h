#pragma once

#include "core/CompactAccessory.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

class CompactFlanks;
class FlankLedger;
class IslandLabel;

// A compact accessory drawn as two flanks around the notch, reported under the accessory's
// own key. Without its data it shows nothing and measures nothing, so the island keeps the
// size the accessory's shoulders give it.
class CompactAccessoryView : public QWidget {
    Q_OBJECT
public:
    CompactFlanks* flanks() const { return flanks_; }

protected:
    CompactAccessoryView(FlankLedger& flanks, CompactAccessory accessory, double notchGapWidth, QWidget* parent);

    // Takes ownership of both sides, replacing any shown before.
    void showFlanks(QWidget* left, QWidget* right);
    void hideFlanks();

    // The flanks' pieces: a symbol, a text, and digits in cells of one width that keep their
    // place as a number changes, with room kept for the widest of `widest` (the longest text of
    // its kind), so a count never changes the chip's width.
    static IslandLabel* symbolLabel(const QString& symbol, double size, const QColor& color);
    static IslandLabel* textLabel(const QString& text, double size, const QColor& color,
                                  QFont::Weight weight = QFont::DemiBold);
    static IslandLabel* digitsLabel(const QString& text, double size, const QColor& color,
                                    const QStringList& widest = {});
    // The widest minutes-and-seconds a countdown or an elapsed time shows in a chip.
    static QString widestMinutes() { return QStringLiteral("88:88"); }
    void resizeEvent(QResizeEvent* event) override;

private:
    FlankLedger& ledger_;
    CompactAccessory accessory_;
    double notchGapWidth_;
    CompactFlanks* flanks_ = nullptr;
};
