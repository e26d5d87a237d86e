#include "agents/AgentInstallation.h"

#include "agents/AgentSessionReader.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AgentInstallation {

QString command(AgentSource source)
{
    switch (source) {
    case AgentSource::claude: return QStringLiteral("claude");
    case AgentSource::codex: return QStringLiteral("codex");
    case AgentSource::antigravity: return QStringLiteral("antigravity");
    }
    return {};
}

bool isInstalled(AgentSource source, const QString& home, const QStringList& searchPath)
{
    const QString name = command(source);
    // An empty list would make the lookup search the process's own PATH.
    if (!name.isEmpty() && !searchPath.isEmpty() && !QStandardPaths::findExecutable(name, searchPath).isEmpty())
        return true;
    const QString logs = AgentSessionReader(home).logFolder(source);
    return !logs.isEmpty() && QFileInfo(logs).isDir();
}

bool isInstalled(AgentSource source)
{
    const QStringList searchPath = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return isInstalled(source, QDir::homePath(), searchPath);
}

}  // namespace AgentInstallation
