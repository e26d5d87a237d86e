#include "shell/island/PopupPressWatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

PopupPressWatch::PopupPressWatch(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool PopupPressWatch::tookPress(quint32 time)
{
    // Each press is matched once, from whichever side reports it first: two presses made within
    // one millisecond carry the same time.
    if (QApplication::activePopupWidget()) {
        pressSeenDuringPopup_ = time;
        return true;
    }
    if (lastPopupPress_ != time) return false;
    lastPopupPress_.reset();
    return true;
}

bool PopupPressWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup) {
        const quint32 time = static_cast<QMouseEvent*>(event)->timestamp();
        if (pressSeenDuringPopup_ == time) {
            pressSeenDuringPopup_.reset();  // already answered while the pop-up was open
        } else {
            lastPopupPress_ = time;
        }
    }
    return false;
}
