#pragma once

#include "agents/AgentPermissionRequest.h"
#include "foundation/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The island's side of the coding agent's permission hook: open requests, oldest first, and
// the user's answers. Watching the request folder, writing decision files and installing the
// hook arrive with the file backend; for now the service runs and keeps `pending`.
class AgentPermissionService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AgentPermissionRequest> pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(std::optional<QString> installError READ installError NOTIFY installErrorChanged)

public:
    explicit AgentPermissionService(Scheduler& scheduler, QObject* parent = nullptr);

    const QList<AgentPermissionRequest>& pending() const { return pending_; }
    void setPending(QList<AgentPermissionRequest> pending);
    // The request the island shows: the oldest pending one.
    std::optional<AgentPermissionRequest> current() const;
    // The message of the last failed hook installation or removal.
    const std::optional<QString>& installError() const { return installError_; }
    void setInstallError(std::optional<QString> error);

    // Called once for every request read for the first time.
    std::function<void(const AgentPermissionRequest&)> onNewRequest;

    void start();
    // Stops watching and forgets the pending requests.
    void stop();
    bool isRunning() const { return running_; }

    // Answers `request` and takes it out of `pending`.
    void decide(const AgentPermissionRequest& request, bool allow);

    // Whether the agent's settings hold the island's hook.
    static bool isHookInstalled();
    void installHook();
    void uninstallHook();

    // The decision file's content that the hook prints back to the agent.
    static QByteArray decisionDocument(bool allow);

signals:
    void pendingChanged(const QList<AgentPermissionRequest>& pending);
    void installErrorChanged(const std::optional<QString>& installError);

private:
    Scheduler& scheduler_;  // the sweep timer runs on it
    QList<AgentPermissionRequest> pending_;
    std::optional<QString> installError_;
    bool running_ = false;
};
