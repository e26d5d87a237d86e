#include "shell/PopupPressWatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

PopupPressWatch::PopupPressWatch(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool PopupPressWatch::tookPress(quint32 time) const
{
    return QApplication::activePopupWidget() != nullptr || lastPopupPress_ == time;
}

bool PopupPressWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup) {
        lastPopupPress_ = static_cast<QMouseEvent*>(event)->timestamp();
    }
    return false;
}
