#include "settings/SettingsText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

}  // namespace

SettingsText::SettingsText(QString text, QFont font, QColor color, Lines lines, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , font_(std::move(font))
    , color_(std::move(color))
    , lines_(lines)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(lines_ == Lines::wrap);
    setSizePolicy(policy);
}

void SettingsText::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    claimHeight();
    updateGeometry();
    update();
}

void SettingsText::setColor(const QColor& color)
{
    if (color == color_) return;
    color_ = color;
    update();
}

void SettingsText::setTextFont(const QFont& font)
{
    font_ = font;
    claimHeight();
    updateGeometry();
    update();
}

QString SettingsText::shownText() const
{
    if (lines_ == Lines::wrap) return text_;
    return QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width());
}

QSize SettingsText::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    if (lines_ == Lines::one) {
        return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
    }
    const int natural = int(std::ceil(metrics.horizontalAdvance(text_)));
    const int width = std::min(natural, 420);
    return {width, heightForWidth(width)};
}

QSize SettingsText::minimumSizeHint() const
{
    const QFontMetricsF metrics(font_);
    return {lines_ == Lines::one ? int(std::ceil(metrics.horizontalAdvance(QStringLiteral("W\u2026")))) : 40,
            int(std::ceil(metrics.height()))};
}

int SettingsText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font_);
    if (lines_ == Lines::one) return int(std::ceil(metrics.height()));
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(width, 1), 100000), kTextFlags, text_);
    return std::max(int(std::ceil(bounds.height())), int(std::ceil(metrics.height())));
}

void SettingsText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    claimHeight();
}

void SettingsText::claimHeight()
{
    // Layouts nested in layouts do not always ask for the height at the width they give, so a
    // wrapping text claims it once it knows its width.
    if (lines_ != Lines::wrap || width() <= 0) return;
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

void SettingsText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(isEnabled() ? color_ : QColor(color_.red(), color_.green(), color_.blue(), color_.alpha() / 2));
    if (lines_ == Lines::wrap) {
        painter.drawText(QRectF(rect()), kTextFlags, text_);
    } else {
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
    }
}
