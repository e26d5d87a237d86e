#include "shell/tray/CompactTrayViews.h"

#include "core/FlashBoard.h"
#include "foundation/AppSettings.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/AppIconImage.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/ProgressRing.h"
#include "shell/tray/UploadRules.h"
#include "tray/CloudShareService.h"
#include "tray/TrayItemLook.h"
#include "tray/TrayStore.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// A colour chip: a rounded square filled with the colour.
class SwatchSquare final : public QWidget {
public:
    explicit SwatchSquare(QColor color)
        : color_(std::move(color))
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(rect(), 4, 4);
    }

private:
    QColor color_;
};

// The widest a flash's words get before they are shortened.
constexpr double kFlashTextWidth = 140;

}  // namespace

CompactTrayIslandView::CompactTrayIslandView(const FlashBoard& flashes, FlankLedger& flanks, double notchGapWidth,
                                             QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::tray, notchGapWidth, parent)
    , flashes_(flashes)
{
    connect(&flashes_, &FlashBoard::changed, this, &CompactTrayIslandView::refresh);
    refresh();
}

void CompactTrayIslandView::refresh()
{
    const std::optional<TrayItem>& next = flashes_.trayItem();
    if (next.has_value() == item_.has_value() && (!next || next->id == item_->id)) return;
    item_ = next;
    if (!item_) {
        hideFlanks();
        return;
    }
    const TrayItemKind kind = item_->kind;
    // A long file name keeps its start and its extension.
    const QString words = QFontMetricsF(IslandLabel::font(11, QFont::DemiBold))
                              .elidedText(TrayItemLook::flashText(*item_), Qt::ElideMiddle, kFlashTextWidth);
    QWidget* left = new FlankRow(6, {symbolLabel(TrayItemLook::flashSymbol(kind), 11, IslandTheme::primary()),
                                     textLabel(words, 11, IslandTheme::white(0.85))});
    QWidget* mark = nullptr;
    if (kind == TrayItemKind::color) {
        mark = new SwatchSquare(TrayItemLook::swatchColor(item_->text));
    } else if (item_->sourceBundleID && !item_->sourceBundleID->isEmpty()) {
        QWidget* symbol = symbolLabel(TrayItemLook::kindSymbol(kind), 11, tint(kind));
        mark = new FlankRow(0, {new AppIconImage(*item_->sourceBundleID, {}, 16, symbol), symbol});
    } else {
        mark = symbolLabel(TrayItemLook::kindSymbol(kind), 11, tint(kind));
    }
    mark->setAccessibleName(label(kind));
    showFlanks(left, new FlankRow(6, {mark}));
    left->setAccessibleName(TrayItemLook::flashText(*item_));
}

CompactUploadIslandView::CompactUploadIslandView(CloudShareService& service, const AppSettings& settings,
                                                 Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                                                 QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::upload, notchGapWidth, parent)
    , service_(service)
    , settings_(settings)
    , scheduler_(scheduler)
{
    connect(&service_, &CloudShareService::phaseChanged, this, &CompactUploadIslandView::refresh);
    refresh();
}

void CompactUploadIslandView::refresh()
{
    const CloudShareService::Phase& phase = service_.phase();
    if (!phase.isUploading()) {
        if (name_) hideFlanks();
        name_ = percent_ = nullptr;
        ring_ = nullptr;
        return;
    }
    const QColor blue = IslandTheme::accentBlue();
    const Spring spring = Spring{0.7, 0.8}.scaled(settings_.animationSpeed());
    if (!name_) {
        name_ = textLabel(phase.text, 11, IslandTheme::white(0.9));
        percent_ = digitsLabel(uploadPercentText(phase.fraction), 11, blue, {uploadPercentText(1)});
        ring_ = new ProgressRing(scheduler_, phase.fraction, blue, 15, 2);
        showFlanks(new FlankRow(6, {symbolLabel(QStringLiteral("arrow.up.circle"), 11, blue), name_}),
                   new FlankRow(6, {percent_, ring_}));
        return;
    }
    name_->setText(phase.text);
    percent_->rollText(uploadPercentText(phase.fraction), scheduler_, spring);
    ring_->setProgress(phase.fraction);
}
