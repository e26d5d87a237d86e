#pragma once

#include "platform/WindowCapturer.h"

#include <QPointer>

#include <deque>

// Windows and pictures the test sets; captures are held until the test finishes them.
class FakeWindowCapturer final : public WindowCapturer {
    Q_OBJECT
public:
    using WindowCapturer::WindowCapturer;
    bool isAllowed() const override { return allowed; }
    void windows(QObject* context, Windows done) override;
    void capture(std::uint32_t window, QSize size, QObject* context, Picture done) override;
    // Finishes the oldest held capture with a picture of its size (or with none).
    bool finishCapture(bool succeed = true);
    int heldCaptures() const { return static_cast<int>(captures_.size()); }

    bool allowed = true;
    std::optional<QList<CapturableWindow>> onScreen = QList<CapturableWindow>{};
    QList<std::pair<std::uint32_t, QSize>> captured;  // every capture asked for

private:
    struct Held {
        QSize size;
        QPointer<QObject> context;
        Picture done;
    };
    std::deque<Held> captures_;
};
