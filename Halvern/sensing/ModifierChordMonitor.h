#pragma once

#include <QObject>

#include <functional>
#include <optional>

class ModifierKeySource;
class Scheduler;

// Decides the Control-and-Option chord: both held together with nothing else, then all
// released within 1.6 s of the last moment both were down. Times are seconds on one
// monotonic clock.
struct ChordStateMachine {
    // The modifiers held after a change. Caps Lock, Num Lock and Fn are not reported.
    struct Modifiers {
        bool control = false;
        bool option = false;
        bool other = false;  // Shift, Command or any further modifier
    };

    static constexpr double kReleaseWindow = 1.6;

    bool armed = false;             // Control and Option are (or were last) held together, alone
    std::optional<double> armedAt;  // when the chord was last armed
    bool poisoned = false;          // another modifier took part; wait until all are released

    // Feeds one modifier change; true when the chord has just completed.
    bool flagsChanged(Modifiers held, double now);
    // A key or mouse press in between: the chord no longer counts.
    void disarm();

    bool operator==(const ChordStateMachine&) const = default;
};

// Watches the modifier keys all over the desktop, feeds a ChordStateMachine and emits
// `chordCompleted` when the chord completes. Without a key source nothing is seen.
class ModifierChordMonitor final : public QObject {
    Q_OBJECT

public:
    explicit ModifierChordMonitor(Scheduler& scheduler, ModifierKeySource* keys = nullptr, QObject* parent = nullptr);

    // Installs the monitors once; they stay for the life of the process.
    void start();
    bool isRunning() const { return running_; }
    // Whether the chord is heard whatever window is in front.
    bool hearsEveryWindow() const;

signals:
    void chordCompleted();

private:
    void modifiersChanged(ChordStateMachine::Modifiers held);

    Scheduler& scheduler_;  // its clock times the chord
    ModifierKeySource* keys_;
    ChordStateMachine machine_;
    bool running_ = false;
};
