#pragma once

#include "foundation/Scheduler.h"
#include "platform/WindowKeystrokes.h"

#include <QList>
#include <QObject>

#include <deque>
#include <functional>

class ActiveWindow;

// The browser shortcuts the skins send, typed into the browser's own window only: before each
// key the window in front must belong to the browser's process (its _NET_WM_PID), else that key
// and the rest of its sequence are dropped. Keys never bring a window to the front. Sequences
// run one after another, in the order they were asked for.
class BrowserKeys final : public QObject {
    Q_OBJECT
public:
    // One key of a sequence, typed `delayBefore` seconds after the key before it.
    struct Step {
        Keystroke key;
        double delayBefore = 0;
    };
    // True when every key of the sequence went.
    using Done = std::function<void(bool sent)>;

    // Nothing is ever typed without `activeWindow` and `keystrokes`.
    BrowserKeys(ActiveWindow* activeWindow, WindowKeystrokes* keystrokes, Scheduler& scheduler,
                QObject* parent = nullptr);
    ~BrowserKeys() override;

    static Keystroke previousTab();  // Ctrl+Page Up
    static Keystroke nextTab();      // Ctrl+Page Down
    static Keystroke newTab();       // Ctrl+T
    static Keystroke reload();       // Ctrl+R
    static Keystroke addBookmark();  // Ctrl+D
    static Keystroke confirm();      // Return

    // Types `key` into the browser of process `processID`.
    void press(qint32 processID, Keystroke key, Done done = {});
    void pressSequence(qint32 processID, QList<Step> steps, Done done = {});

    // Whether the window in front belongs to process `processID` (a real process: above 0).
    bool browserInFront(qint32 processID) const;

private:
    struct Sequence {
        qint32 processID = 0;
        QList<Step> steps;
        Done done;
    };
    void startNext();
    void typeStep();
    void finish(bool sent);

    ActiveWindow* activeWindow_;
    WindowKeystrokes* keystrokes_;
    Scheduler& scheduler_;
    std::deque<Sequence> queue_;
    bool running_ = false;
    TaskHandle wait_;
};
