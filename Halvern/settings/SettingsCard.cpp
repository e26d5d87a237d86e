#include "settings/SettingsCard.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The card's fill: white at 0.05 in a rounded rectangle of radius 10.
class CardBody final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsStyle::white(0.05));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

}  // namespace

SettingsCard::SettingsCard(std::optional<QString> header, std::initializer_list<QWidget*> rows, QWidget* parent)
    : QWidget(parent)
    , body_(new CardBody(this))
    , rows_(new QVBoxLayout(body_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (header) {
        caption_ = new SettingsText(*header, SettingsStyle::font(12, QFont::Medium), SettingsStyle::secondaryText(),
                                    SettingsText::Lines::one, this);
        auto* captionRow = new QHBoxLayout;
        captionRow->setContentsMargins(4, 0, 0, 0);
        captionRow->addWidget(caption_);
        layout->addLayout(captionRow);
    }
    layout->addWidget(body_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    for (QWidget* row : rows) addRow(row);
}

void SettingsCard::addRow(QWidget* row)
{
    if (row) rows_->addWidget(row);
}
