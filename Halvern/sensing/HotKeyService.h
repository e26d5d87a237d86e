#pragma once

#include "platform/HotKeyGrab.h"

#include <QObject>

#include <functional>

class Scheduler;

// The global hot keys: Alt+Super+M (id 1) toggles dictation; a second slot (id 2) for the tray
// has no key bound. A press calls its owner back on a later turn, after the key's event has been
// handled. A combination another program holds is only logged.
class HotKeyService final : public QObject {
    Q_OBJECT

public:
    static constexpr int kTranscribeId = 1;
    static constexpr int kTrayId = 2;
    static constexpr HotKey kTranscribeKey{0x006d /* m */, Qt::AltModifier | Qt::MetaModifier};

    HotKeyService(Scheduler& scheduler, HotKeyGrab* grab, QObject* parent = nullptr);

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }
    // Whether the key is heard whatever window is in front.
    bool hearsEveryWindow() const { return grab_ && grab_->hearsEveryWindow(); }

signals:
    // A hot key was pressed; told on a later turn of the event loop.
    void transcribeHotKeyPressed();
    void trayHotKeyPressed();

private:
    void handlePress(int id);

    Scheduler& scheduler_;
    HotKeyGrab* grab_;
    bool running_ = false;
};
