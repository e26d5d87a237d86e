#include "app/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// A paint into a shown window, not one of a widget drawn into a picture.
bool isOnScreen(QObject* object)
{
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(object);
    const QWindow* window = widget->window()->windowHandle();
    return widget->isVisible() && window && window->isExposed();
}

}  // namespace

FirstFrame::FirstFrame(Scheduler& scheduler, double patience, std::function<void()> then, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , then_(std::move(then))
    , patience_(scheduler.after(patience, [this] { done(); }))
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

FirstFrame::~FirstFrame()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!painted_ && event->type() == QEvent::Paint && isOnScreen(watched)) {
        painted_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // The frame is flushed once the paint is over: the turn after it has it on screen. What
        // the paint itself sent on to that turn runs first.
        QPointer<FirstFrame> self(this);
        scheduler_.later([self] {
            if (!self) return;
            self->scheduler_.later([self] {
                if (self) self->done();
            });
        });
    }
    return false;
}

void FirstFrame::done()
{
    patience_.cancel();
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    if (!then_) return;
    const std::function<void()> then = std::exchange(then_, nullptr);
    then();
}
