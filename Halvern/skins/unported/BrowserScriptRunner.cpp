#include "skins/unported/BrowserScriptRunner.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBrowserScripts)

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
