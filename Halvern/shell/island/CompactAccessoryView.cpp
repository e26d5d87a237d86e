#include "shell/island/CompactAccessoryView.h"

#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"

IslandLabel* CompactAccessoryView::symbolLabel(const QString& symbol, double size, const QColor& color)
{
    return new IslandLabel(symbol, {}, {size, QFont::DemiBold, color});
}

IslandLabel* CompactAccessoryView::textLabel(const QString& text, double size, const QColor& color,
                                             QFont::Weight weight)
{
    return new IslandLabel({}, text, {size, weight, color});
}

IslandLabel* CompactAccessoryView::digitsLabel(const QString& text, double size, const QColor& color,
                                               const QStringList& widest)
{
    auto* label = new IslandLabel({}, text, {size, QFont::DemiBold, color, true});
    label->reserveWidthOf(widest);
    return label;
}

CompactAccessoryView::CompactAccessoryView(FlankLedger& flanks, CompactAccessory accessory, double notchGapWidth,
                                           QWidget* parent)
    : QWidget(parent)
    , ledger_(flanks)
    , accessory_(accessory)
    , notchGapWidth_(notchGapWidth)
{
}

void CompactAccessoryView::showFlanks(QWidget* left, QWidget* right)
{
    delete flanks_;
    flanks_ = new CompactFlanks(ledger_, FlankKey::accessory(accessory_), notchGapWidth_, left, right, this);
    flanks_->setGeometry(rect());
    flanks_->show();
}

void CompactAccessoryView::hideFlanks()
{
    delete flanks_;
    flanks_ = nullptr;
}

void CompactAccessoryView::resizeEvent(QResizeEvent*)
{
    if (flanks_) flanks_->setGeometry(rect());
}
