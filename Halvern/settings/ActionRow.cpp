#include "settings/ActionRow.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "shell/kit/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTitle(title);
}

void SettingsButton::setTitle(const QString& title)
{
    title_ = title;
    setText(SettingsStyle::literalButtonText(title));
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
