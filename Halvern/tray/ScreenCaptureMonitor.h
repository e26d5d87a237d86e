#pragma once

#include "foundation/Scheduler.h"
#include "tray/TrayItem.h"

#include <QObject>
#include <QUrl>

#include <functional>

// Watches the screenshot folder and reports each new screenshot, and each screen recording
// once its file has stopped growing. The folder watch arrives with its backend; for now the
// monitor only runs.
class ScreenCaptureMonitor final : public QObject {
    Q_OBJECT

public:
    explicit ScreenCaptureMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    // Receives the file and `TrayItemKind::screenshot` or `TrayItemKind::screenRecording`.
    std::function<void(const QUrl& file, TrayItemKind kind)> onCapture;

    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    Scheduler& scheduler_;  // the recording settle timer runs on it
    bool running_ = false;
};
