#include "app/AppRelaunch.h"

#include "app/AppLog.h"

#include <QCoreApplication>
#include <QProcess>

namespace AppRelaunch {

void relaunch(const QStringList& arguments) { relaunchProgram(QCoreApplication::applicationFilePath(), arguments); }

bool relaunchProgram(const QString& program, const QStringList& arguments)
{
    if (!startRelaunch(program, arguments)) {
        qCWarning(lcApp) << "the relaunch could not start a new instance; Lumeva keeps running";
        return false;
    }
    QCoreApplication::quit();
    return true;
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
