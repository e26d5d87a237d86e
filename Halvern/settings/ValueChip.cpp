#include "settings/ValueChip.h"

#include "settings/SettingsStyle.h"
#include "shell/kit/IslandLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

QFont chipFont() { return SettingsStyle::font(11, QFont::DemiBold); }

}  // namespace

ValueChip::ValueChip(QString text, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ValueChip::setText(const QString& text)
{
    if (text == text_) return;
    const int before = sizeHint().width();
    text_ = text;
    if (sizeHint().width() != before) updateGeometry();
    update();
}

QSize ValueChip::sizeHint() const
{
    const QFont font = chipFont();
    const double width = IslandLabel::fixedDigitsWidth(font, text_);
    return {int(std::ceil(width)) + 2 * 9, int(std::ceil(QFontMetricsF(font).height())) + 2 * 4};
}

void ValueChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsStyle::white(0.08));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setFont(chipFont());
    painter.setPen(SettingsStyle::white(0.85));
    IslandLabel::drawFixedDigits(painter, QRectF(rect()), Qt::AlignHCenter, text_);
}
