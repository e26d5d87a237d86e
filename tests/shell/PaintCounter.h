#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Counts the paint events of a widget and everything inside it, for as long as the widget lives
// (a view may be rebuilt while the counter is still in scope).
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& root)
        : root_(&root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && root_ && watched->isWidgetType() &&
            (watched == root_ || root_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            ++count;
        }
        return false;
    }

private:
    QPointer<QWidget> root_;
};
