#include "skins/fakes/FakeBrowserScriptRunner.h"

void FakeBrowserScriptRunner::runAsync(const QString& script, QObject* context, Done done)
{
    enqueue({script, context, context != nullptr, true, std::move(done)});
}

void FakeBrowserScriptRunner::fireAndForget(const QString& script) { enqueue({script, nullptr, false, false, {}}); }

void FakeBrowserScriptRunner::enqueue(Run run)
{
    scripts.append(run.script);
    held_.push_back(std::move(run));
    if (holding) return;
    // Everything queued so far is answered in order on the next turn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!holding) release();
        },
        Qt::QueuedConnection);
}

int FakeBrowserScriptRunner::release()
{
    int count = 0;
    while (!held_.empty()) {
        Run run = std::move(held_.front());
        held_.pop_front();
        answerRun(run);
        ++count;
    }
    return count;
}

void FakeBrowserScriptRunner::answerRun(const Run& run)
{
    const ScriptResult result =
        answer ? answer(run.script) : ScriptResult::failed({ScriptFailure::Kind::noSuchObject, -1728});
    if (!run.awaited || !run.done || (run.hadContext && !run.context)) return;
    run.done(result);
}
