#include "agents/AgentPermissionService.h"
#include "foundation/Publish.h"

#include <QJsonDocument>
#include <QJsonObject>

AgentPermissionService::AgentPermissionService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void AgentPermissionService::setPending(QList<AgentPermissionRequest> pending)
{
    publish(this, pending_, std::move(pending), &AgentPermissionService::pendingChanged);
}

std::optional<AgentPermissionRequest> AgentPermissionService::current() const
{
    if (pending_.isEmpty()) return std::nullopt;
    return pending_.first();
}

void AgentPermissionService::setInstallError(std::optional<QString> error)
{
    publish(this, installError_, std::move(error), &AgentPermissionService::installErrorChanged);
}

void AgentPermissionService::start()
{
    // Watching the request folder belongs to the file backend.
    running_ = true;
}

void AgentPermissionService::stop()
{
    running_ = false;
    setPending({});
}

void AgentPermissionService::decide(const AgentPermissionRequest& request, bool /*allow*/)
{
    // Writing the decision file (decisionDocument) belongs to the file backend.
    QList<AgentPermissionRequest> remaining = pending_;
    remaining.removeAll(request);
    setPending(std::move(remaining));
}

bool AgentPermissionService::isHookInstalled()
{
    // Reading the agent's settings file belongs to the file backend.
    return false;
}

void AgentPermissionService::installHook()
{
    // Writing the hook script and the settings entry belongs to the file backend.
}

void AgentPermissionService::uninstallHook()
{
    // Removing the hook script and the settings entry belongs to the file backend.
}

QByteArray AgentPermissionService::decisionDocument(bool allow)
{
    QJsonObject decision{{QStringLiteral("behavior"), allow ? QStringLiteral("allow") : QStringLiteral("deny")}};
    if (!allow) decision.insert(QStringLiteral("message"), QStringLiteral("Denied from the notch (Lumeva)"));
    const QJsonObject output{{QStringLiteral("hookEventName"), QStringLiteral("PermissionRequest")},
                             {QStringLiteral("decision"), decision}};
    return QJsonDocument(QJsonObject{{QStringLiteral("hookSpecificOutput"), output}}).toJson(QJsonDocument::Compact);
}
