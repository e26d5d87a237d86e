#include "app/AppRelaunch.h"

#include "app/AppLog.h"

#include <QCoreApplication>
#include <QProcess>

namespace AppRelaunch {

void relaunch(const QStringList& arguments) { relaunchProgram(QCoreApplication::applicationFilePath(), arguments); }

bool relaunchProgram(const QString& program, const QStringList& arguments)
{
    // The app quits either way: whoever asked for the relaunch has already let go of this
    // process (an update swapped its files, a grant waits for a new one).
    const bool started = startRelaunch(program, arguments);
    if (!started) qCWarning(lcApp) << "the relaunch could not start" << program << "; Lumeva quits without it";
    QCoreApplication::quit();
    return started;
}

bool startRelaunch(const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(markVariable), QStringLiteral("1"));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

bool takeRelaunchMark()
{
    const bool marked = !qEnvironmentVariableIsEmpty(markVariable);
    qunsetenv(markVariable);
    return marked;
}

}  // namespace AppRelaunch
