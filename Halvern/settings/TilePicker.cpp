#include "settings/TilePicker.h"

#include "settings/SettingsStyle.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kBoxHeight = 44;
constexpr double kCaptionGap = 7;
// Room around a tile's box for the focus mark, taken from the picker's spacing and insets.
constexpr int kPad = 4;

QFont captionFont(bool chosen) { return SettingsStyle::font(12, chosen ? QFont::DemiBold : QFont::Normal); }

}  // namespace

TilePickerTile::TilePickerTile(TileOption option, QWidget* parent)
    : QAbstractButton(parent)
    , option_(std::move(option))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(option_.label);
}

void TilePickerTile::setChosen(bool chosen)
{
    if (chosen == chosen_) return;
    chosen_ = chosen;
    update();
}

QSize TilePickerTile::sizeHint() const
{
    const QFontMetricsF metrics(captionFont(true));
    return {int(std::ceil(metrics.horizontalAdvance(option_.label))) + 8 + 2 * kPad,
            int(std::ceil(kPad + kBoxHeight + kCaptionGap + metrics.height()))};
}

QSize TilePickerTile::minimumSizeHint() const { return {40, sizeHint().height()}; }

void TilePickerTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF box(kPad, kPad, width() - 2 * kPad, kBoxHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::black(0.35));
    painter.drawRoundedRect(box, 12, 12);
    if (chosen_) {
        painter.setPen(QPen(IslandTheme::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    } else {
        painter.setPen(QPen(SettingsStyle::white(0.08), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    }
    SymbolIcon::paint(painter, option_.symbol, box, 16, chosen_ ? option_.symbolColor : SettingsStyle::white(0.45),
                      QFont::DemiBold);
    const QFont font = captionFont(chosen_);
    painter.setFont(font);
    painter.setPen(chosen_ ? QColor(Qt::white) : SettingsStyle::secondaryText());
    const QRectF caption(kPad, box.bottom() + kCaptionGap, box.width(), QFontMetricsF(font).height());
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(option_.label, Qt::ElideRight, caption.width()));
    painter.setOpacity(1);
    if (hasFocus()) SettingsStyle::paintFocusRing(painter, box, 12);
}

TilePicker::TilePicker(std::vector<TileOption> options, SettingsBinding<QString> selection, QWidget* parent)
    : QWidget(parent)
    , selection_(std::move(selection))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(SettingsStyle::kRowInset - kPad, 13 - kPad, SettingsStyle::kRowInset - kPad, 13);
    layout->setSpacing(10 - 2 * kPad);
    for (TileOption& option : options) {
        auto* tile = new TilePickerTile(std::move(option), this);
        layout->addWidget(tile, 1);
        tiles_.push_back(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            if (selection_.set) selection_.set(tile->option().id);
            follow();
        });
    }
    follow();
    if (selection_.watch) selection_.watch(this, [this] { follow(); });
}

void TilePicker::follow()
{
    const QString selected = selection_.get ? selection_.get() : QString();
    for (TilePickerTile* tile : tiles_) tile->setChosen(tile->option().id == selected);
}
