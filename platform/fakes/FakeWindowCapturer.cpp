#include "platform/fakes/FakeWindowCapturer.h"

void FakeWindowCapturer::windows(QObject* context, Windows done)
{
    QMetaObject::invokeMethod(
        this,
        [this, context = QPointer<QObject>(context), done = std::move(done)] {
            if (context) done(onScreen);
        },
        Qt::QueuedConnection);
}

void FakeWindowCapturer::capture(std::uint32_t window, QSize size, QObject* context, Picture done)
{
    captured.append({window, size});
    captures_.push_back({size, context, std::move(done)});
}

bool FakeWindowCapturer::finishCapture(bool succeed)
{
    if (captures_.empty()) return false;
    Held held = std::move(captures_.front());
    captures_.pop_front();
    if (!held.context) return true;
    if (!succeed) {
        held.done(std::nullopt);
        return true;
    }
    QImage picture(held.size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    held.done(picture);
    return true;
}
