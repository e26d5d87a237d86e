#include "skins/BrowserScriptRunner.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBrowserScripts, "com.ardwent.halvern.applescript")

ScriptFailure ScriptFailure::fromErrorNumber(int number)
{
    switch (number) {
    case -1743: return {Kind::notPermitted, number};
    case -1728: return {Kind::noSuchObject, number};
    case -600:
    case -609: return {Kind::notRunning, number};
    default: return {Kind::other, number};
    }
}

std::unique_ptr<BrowserScriptRunner> BrowserScriptRunner::create()
{
    return std::make_unique<UnavailableBrowserScriptRunner>();
}

namespace {

void sayUnavailableOnce()
{
    static bool said = false;
    if (said) return;
    said = true;
    qCInfo(lcBrowserScripts) << "Browser tabs are not read and not switched: no browser on this desktop takes scripts";
}

}  // namespace

void UnavailableBrowserScriptRunner::runAsync(const QString&, QObject* context, Done done)
{
    sayUnavailableOnce();
    if (!done) return;
    QMetaObject::invokeMethod(
        this,
        [context = QPointer<QObject>(context), hadContext = context != nullptr, done = std::move(done)] {
            if (hadContext && !context) return;
            done(ScriptResult::failed({ScriptFailure::Kind::unavailable, 0}));
        },
        Qt::QueuedConnection);
}

void UnavailableBrowserScriptRunner::fireAndForget(const QString&) { sayUnavailableOnce(); }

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
