#include "settings/PageParts.h"

#include "settings/SettingsStyle.h"

#include <QEvent>
#include <QPainter>

RowDividerOverlay::RowDividerOverlay(QWidget* row)
    : QWidget(row)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    row->installEventFilter(this);
    place();
}

bool RowDividerOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void RowDividerOverlay::place()
{
    const QWidget* row = parentWidget();
    setGeometry(SettingsStyle::kRowInset, row->height() - 1, std::max(0, row->width() - SettingsStyle::kRowInset), 1);
    raise();
}

void RowDividerOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SettingsStyle::white(0.06));
}
