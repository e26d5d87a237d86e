#include "settings/SettingsWindow.h"

#include "core/AppModel.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(model)
    , title_(new QLabel(this))
    , subtitle_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Lumeva Settings"));
    setFixedSize(720, 800);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(17);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    subtitle_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 26, 22, 16);
    layout->setSpacing(3);
    layout->addWidget(title_);
    layout->addWidget(subtitle_);
    layout->addStretch();
    select(selection_);

    connect(&model_, &AppModel::pendingSettingsPageChanged, this, [this] {
        if (isVisible()) takePendingPage();
    });
}

void SettingsWindow::select(SettingsPage page)
{
    selection_ = page;
    title_->setText(title(page));
    subtitle_->setText(subtitle(page));
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takePendingPage();
}

void SettingsWindow::takePendingPage()
{
    const std::optional<QString> pending = model_.pendingSettingsPage();
    if (!pending) return;
    model_.setPendingSettingsPage(std::nullopt);
    if (const std::optional<SettingsPage> page = settingsPageFromName(*pending)) select(*page);
}
