#include "settings/ActionRow.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "shell/kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The row's symbol, centred in a box 20 wide.
class ActionSymbol final : public QWidget {
public:
    ActionSymbol(QString symbol, QColor color, QWidget* parent)
        : QWidget(parent)
        , symbol_(std::move(symbol))
        , color_(std::move(color))
    {
        setFixedSize(20, 20);
    }
    void set(const QString& symbol, const QColor& color)
    {
        symbol_ = symbol;
        color_ = color;
        update();
    }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, symbol_, QRectF(rect()), 13, color_, QFont::DemiBold);
    }

private:
    QString symbol_;
    QColor color_;
};

}  // namespace

SettingsButton::SettingsButton(const QString& title, QWidget* parent)
    : QPushButton(parent)
{
    setFont(SettingsStyle::font(12));
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTitle(title);
}

void SettingsButton::setTitle(const QString& title)
{
    title_ = title;
    setText(SettingsStyle::literalButtonText(title));
    updateGeometry();
    update();
}

namespace {
// Room around the capsule for the focus ring.
constexpr double kRingRoom = SettingsStyle::kFocusReach;
}  // namespace

QSize SettingsButton::sizeHint() const
{
    const double text = QFontMetricsF(font()).horizontalAdvance(title_);
    // A flat button is a line of text, a list's entry.
    if (isFlat()) return QSizeF(std::ceil(text + 2 * kRingRoom), std::ceil(capsuleHeight + 2 * kRingRoom)).toSize();
    return QSizeF(std::ceil(text + 2 * textPadding + 2 * kRingRoom), std::ceil(capsuleHeight + 2 * kRingRoom)).toSize();
}

QRectF SettingsButton::capsule() const
{
    const double height = std::min(capsuleHeight, double(this->height()) - 2 * kRingRoom);
    return QRectF(kRingRoom, (this->height() - height) / 2, width() - 2 * kRingRoom, height);
}

void SettingsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF shape = capsule();
    const bool enabled = isEnabled();
    if (isFlat()) {
        if (enabled && (isDown() || underMouse())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(SettingsStyle::white(isDown() ? 0.12 : 0.07));
            painter.drawRoundedRect(shape, capsuleRadius, capsuleRadius);
        }
        painter.setFont(font());
        painter.setPen(enabled ? SettingsStyle::primaryText() : SettingsStyle::white(0.3));
        painter.drawText(shape.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
        return;
    }
    const double fill = !enabled ? 0.05 : isDown() ? 0.2 : underMouse() ? 0.15 : 0.1;
    painter.setPen(QPen(SettingsStyle::white(enabled ? 0.1 : 0.05), 1));
    painter.setBrush(SettingsStyle::white(fill));
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), capsuleRadius, capsuleRadius);
    painter.setFont(font());
    painter.setPen(enabled ? SettingsStyle::primaryText() : SettingsStyle::white(0.3));
    painter.drawText(shape, Qt::AlignCenter, title_);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) SettingsStyle::paintFocusRing(painter, shape, capsuleRadius);
}

ActionRow::ActionRow(QString symbol, QColor symbolColor, QString title, QString subtitle, QString buttonTitle,
                     bool divider, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , symbol_(new ActionSymbol(std::move(symbol), std::move(symbolColor), this))
    , title_(new SettingsText(std::move(title), SettingsStyle::font(13), SettingsStyle::primaryText(),
                              SettingsText::Lines::one, this))
    , subtitle_(new SettingsText(std::move(subtitle), SettingsStyle::font(11), SettingsStyle::secondaryText(),
                                 SettingsText::Lines::wrap, this))
    , button_(new SettingsButton(buttonTitle, this))
    , divider_(divider)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(SettingsStyle::kRowInset, 12, SettingsStyle::kRowInset, 12);
    layout->setSpacing(10);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    layout->addLayout(texts, 1);
    layout->addSpacing(0);
    layout->addWidget(button_, 0, Qt::AlignVCenter);
    if (action) connect(button_, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

void ActionRow::setTitle(const QString& title) { title_->setText(title); }
void ActionRow::setSubtitle(const QString& subtitle) { subtitle_->setText(subtitle); }
QColor ActionRow::symbolColor() const { return static_cast<ActionSymbol*>(symbol_)->color(); }

void ActionRow::setSymbol(const QString& symbol, const QColor& color)
{
    static_cast<ActionSymbol*>(symbol_)->set(symbol, color);
}

void ActionRow::paintEvent(QPaintEvent*)
{
    if (!divider_) return;
    QPainter painter(this);
    SettingsStyle::paintDivider(painter, *this);
}
