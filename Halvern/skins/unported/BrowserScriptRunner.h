#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

// Why a browser script gave no text.
struct ScriptFailure {
    enum class Kind {
        other,          // an error number not listed below; `code` carries it (0 when none was given)
        notPermitted,   // the user did not let this app steer that browser
        notRunning,     // the browser is not running, or its connection is gone
        noSuchObject,   // the script named something that does not exist (no front window)
        compileFailed,  // the source made no script
        unavailable,    // this desktop cannot script browsers at all
    };
    Kind kind = Kind::other;
    int code = 0;

    // The class of a scripting error number: -1743 not permitted, -600 and -609 not running,
    // -1728 no such object, any other (0 included) `other` carrying the number.
    static ScriptFailure fromErrorNumber(int number);

    friend bool operator==(const ScriptFailure& a, const ScriptFailure& b)
    {
        return a.kind == b.kind && (a.kind != Kind::other || a.code == b.code);
    }
};

// What one run gave: the script's text (empty when it returned nothing textual) or a failure.
struct ScriptResult {
    std::optional<QString> text;
    ScriptFailure failure;

    static ScriptResult success(QString text) { return {std::move(text), {}}; }
    static ScriptResult failed(ScriptFailure failure) { return {std::nullopt, failure}; }
    bool ok() const { return text.has_value(); }
};

// Runs the scripts (the other desktop system's Apple Events) that read and steer the browser in
// front, one at a time in the order they were handed in, off the caller's turn. No browser on
// this desktop takes them: runners here are fakes for tests and tools. Answers come back on the runner's thread, on a
// later turn of the event loop, never inside the call. Nothing is retried and no time limit is set.
class BrowserScriptRunner : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ScriptResult&)>;

    using QObject::QObject;
    ~BrowserScriptRunner() override = default;

    // Whether scripts can reach a browser at all; an unavailable runner fails every run.
    virtual bool isAvailable() const = 0;
    // Runs `script` after every script handed in before it; `done` gets the result exactly
    // once, while `context` still exists.
    virtual void runAsync(const QString& script, QObject* context, Done done) = 0;
    // Runs `script` in the same order; the result is dropped (a failure is only logged).
    virtual void fireAndForget(const QString& script) = 0;
};

// No browser takes scripts: every run fails with `unavailable` on a later turn.
class UnavailableBrowserScriptRunner final : public BrowserScriptRunner {
    Q_OBJECT
public:
    using BrowserScriptRunner::BrowserScriptRunner;
    bool isAvailable() const override { return false; }
    void runAsync(const QString& script, QObject* context, Done done) override;
    void fireAndForget(const QString& script) override;
};
