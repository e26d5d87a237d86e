#pragma once

#include "foundation/Scheduler.h"

#include <QObject>

#include <functional>
#include <utility>

// Waits for the app's first frame: the first paint into any of its windows on screen, and the
// turn after it, by which Qt has handed the frame to the window system. Then, or after `patience` seconds
// without a frame (a window the window manager never maps), it runs `then`, once.
class FirstFrame final : public QObject {
public:
    FirstFrame(Scheduler& scheduler, double patience, std::function<void()> then, QObject* parent = nullptr);
    ~FirstFrame() override;

    bool isWaiting() const { return static_cast<bool>(then_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void done();

    Scheduler& scheduler_;
    std::function<void()> then_;
    TaskHandle patience_;
    bool painted_ = false;
};
