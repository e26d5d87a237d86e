#pragma once

#include "platform/ModifierKeySource.h"
#include "platform/linux/KGlobalAccelComponent.h"

#include <QTimer>

#include <memory>

// The Control and Alt chord through KDE's global shortcut service, which signals no modifier
// alone: two actions of the app's component hold the chord's last key, Alt with Control and
// Alt held ("chord-alt") or Control with both held ("chord-control"). The service takes that
// press from the program in front (its modifier state still reaches it) and signals the
// action's release at the next key let go. So a press reports both keys down, the release all
// keys up, and another component's shortcut pressed in between interrupts the chord. The
// service signals the release before that other press, both at once: the release is told
// kReleaseGraceMs later, after what came with it. A key that no shortcut holds, pressed in
// between, is not seen: the service signals nothing of it.
class KGlobalAccelModifierKeys final : public ModifierKeySource {
    Q_OBJECT
public:
    static const QString altAction;
    static const QString controlAction;
    // The two actions' keys, as Qt key codes.
    static const int altKey;
    static const int controlKey;
    static constexpr int kReleaseGraceMs = 50;

    explicit KGlobalAccelModifierKeys(std::unique_ptr<KGlobalAccelComponent> component, QObject* parent = nullptr);
    ~KGlobalAccelModifierKeys() override;

    bool isAvailable() const override { return true; }
    bool hearsEveryWindow() const override { return true; }
    // Takes the two keys; false when another component holds both.
    bool watch() override;
    void unwatch() override;

private:
    std::unique_ptr<KGlobalAccelComponent> component_;
    QStringList taken_;  // the actions whose key the service gave
    QTimer release_;     // a release heard and not yet told
};
