#pragma once

#include "skins/unported/BrowserScriptRunner.h"

#include <QPointer>

#include <deque>

// A scriptable browser for tests and screenshots: each script is answered by `answer` (the
// wire text or a failure; no answer given is a `noSuchObject` failure). Runs are answered in
// order on a later turn, or, while `holding`, only when the test calls release().
class FakeBrowserScriptRunner final : public BrowserScriptRunner {
    Q_OBJECT
public:
    using Answer = std::function<ScriptResult(const QString& script)>;

    using BrowserScriptRunner::BrowserScriptRunner;
    bool isAvailable() const override { return available; }
    void runAsync(const QString& script, QObject* context, Done done) override;
    void fireAndForget(const QString& script) override;

    // Answers every held run in order; returns how many there were.
    int release();
    int heldCount() const { return static_cast<int>(held_.size()); }

    Answer answer;
    bool holding = false;
    // Whether it plays a desktop whose browsers take scripts (the runs are answered either way).
    bool available = true;
    // Every script handed in, in order.
    QList<QString> scripts;

private:
    struct Run {
        QString script;
        QPointer<QObject> context;
        bool hadContext = false;
        bool awaited = false;
        Done done;
    };
    void enqueue(Run run);
    void answerRun(const Run& run);

    std::deque<Run> held_;
};
