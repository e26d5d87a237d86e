#pragma once

#include <QObject>

#include <functional>

class Scheduler;

// The global hot keys: the dictation key (id 1) toggles dictation; a second slot (id 2) for
// the tray has no key bound. The key grab is not built yet: a running service reports nothing.
class HotKeyService final : public QObject {
    Q_OBJECT

public:
    explicit HotKeyService(Scheduler& scheduler, QObject* parent = nullptr);

    std::function<void()> onTranscribeHotKey;
    std::function<void()> onTrayHotKey;

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    Scheduler& scheduler_;  // a pressed key's callback runs on a later turn
    bool running_ = false;
};
