#include "skins/ScriptedBrowser.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

// The browser skin's reading and steering of browsers, this file's and the shortcuts'.
Q_LOGGING_CATEGORY(lcBrowserScripts, "com.ardwent.halvern.browserscripts")

namespace {

void sayUnavailableOnce()
{
    static bool said = false;
    if (said) return;
    said = true;
    qCInfo(lcBrowserScripts) << "Browser tabs are not read and not switched by script: no browser on this desktop"
                                " takes scripts";
}

}  // namespace

void UnavailableScriptedBrowser::readState(const QString&, QObject* context, StateDone done)
{
    sayUnavailableOnce();
    if (!done) return;
    QTimer::singleShot(0, context ? context : QCoreApplication::instance(),
                       [done = std::move(done)] { done(std::nullopt); });
}

void UnavailableScriptedBrowser::activateTab(const QString&, qint64) { sayUnavailableOnce(); }
