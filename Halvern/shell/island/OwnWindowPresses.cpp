#include "shell/island/OwnWindowPresses.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

OwnWindowPresses::OwnWindowPresses(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool OwnWindowPresses::islandChangedSince(quint32 time) const
{
    return lastPress_ && lastPress_->time == time && lastPress_->islandChanges != islandChanges_;
}

bool OwnWindowPresses::eventFilter(QObject* watched, QEvent* event)
{
    // A press travels from a window to its parents: the first widget to see it is the one pressed.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const quint32 time = static_cast<QMouseEvent*>(event)->timestamp();
        if (!lastPress_ || lastPress_->time != time) lastPress_ = Press{time, islandChanges_};
    }
    return false;
}
