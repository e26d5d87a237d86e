#pragma once

#include "skins/BrowserController.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The browser in front read and steered by script: the tabs of its front window and a switch of
// its active tab. No browser on this desktop takes scripts from other programs
// (`UnavailableScriptedBrowser`); their tabs are read through the accessibility bus instead.
class ScriptedBrowser {
public:
    using StateDone = std::function<void(std::optional<BrowserState>)>;

    virtual ~ScriptedBrowser() = default;

    // Whether scripts can reach a browser at all.
    virtual bool isAvailable() const = 0;
    // Reads the tabs of `bundleID`'s front window; `done` gets the state, or none when the
    // browser could not be read, on a later turn and only while `context` exists.
    virtual void readState(const QString& bundleID, QObject* context, StateDone done) = 0;
    // Switches to tab `index` (1-based); returns at once and learns nothing of the outcome.
    virtual void activateTab(const QString& bundleID, qint64 index) = 0;
};

// No browser takes scripts: every read answers none on a later turn, no switch is made, and the
// log says so once.
class UnavailableScriptedBrowser final : public ScriptedBrowser {
public:
    bool isAvailable() const override { return false; }
    void readState(const QString& bundleID, QObject* context, StateDone done) override;
    void activateTab(const QString& bundleID, qint64 index) override;
};
