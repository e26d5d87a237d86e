#pragma once

#include "agents/AgentSource.h"

#include <QString>
#include <QStringList>

// Whether this computer has a coding agent: its command on the search path, or its session
// log folder in the home folder (the agent ran here, however it was installed).
namespace AgentInstallation {

// The command that starts the agent ("claude"); empty for an agent without one.
QString command(AgentSource source);

// `searchPath` is the folders a command is looked for in (PATH's entries); `home` the home
// folder the agent keeps its logs under.
bool isInstalled(AgentSource source, const QString& home, const QStringList& searchPath);
// The same for this process: its PATH and the user's home folder.
bool isInstalled(AgentSource source);

}  // namespace AgentInstallation
