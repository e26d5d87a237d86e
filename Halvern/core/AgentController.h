#pragma once

#include "core/DisplayedAgent.h"
#include "core/IslandStage.h"
#include "foundation/Scheduler.h"

#include "agents/AgentStatus.h"
#include "skins/FrontmostApp.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class AppServices;
class AppSettings;
struct AgentPermissionRequest;

// The coding agents on the island: the agent it shows (in front, or at work behind the window
// in front), the permission requests it answers (opening the agent's panel for them and closing
// it after the last answer), and the guided tour's made-up session.
class AgentController final : public QObject {
    Q_OBJECT
public:
    AgentController(AppSettings& settings, Scheduler& scheduler, AppServices& services, IslandStage& island,
                    QObject* parent = nullptr);

    // The agent in front wearing its skin, else the one at work behind.
    std::optional<DisplayedAgent> displayed() const;
    // The session at work behind the window in front, while the agents' skins may show it.
    std::optional<AgentStatus> backgroundStatus() const;
    std::optional<FrontmostApp> backgroundApp() const;
    // The agent the expanded skin shows: while a permission request is pending and answered from
    // the island, the agent that asks with the session that asks (read from its log), whatever
    // is in front; else the displayed agent.
    std::optional<DisplayedAgent> panelAgent() const;
    // The pending permission request the island shows; none while requests are not answered here.
    std::optional<AgentPermissionRequest> shownRequest() const;
    void answer(const AgentPermissionRequest& request, bool allow);

    // The height the agent's card grows by for the shown request's text (at most what the
    // island's layout allows), as the card asked for that request: 0 for any other.
    double promptGrowth() const;
    void setPromptGrowth(const QString& requestID, double growth);

    // The guided tour's agent skin: a made-up Claude session in front, and its end.
    void injectPreview(AgentStatus::State state);
    void restorePreview();

    // The island closed: a request that came while it was open on something else shows now.
    void islandClosed();

signals:
    // The session of the shown permission request was read (panelAgent()).
    void permissionSessionChanged();
    void promptGrowthChanged();

private:
    void presentRequest();
    void surfacePendingRequest();
    void readSession(const std::optional<AgentPermissionRequest>& request);

    AppSettings& settings_;
    Scheduler& scheduler_;
    AppServices& services_;
    IslandStage& island_;

    TaskHandle closeTask_;
    // A permission request arrived while the island was open on something else.
    bool requestAwaitsIsland_ = false;
    // The session that asks, by the id of the request it was read for.
    struct PermissionSession {
        QString requestID;
        std::optional<AgentStatus> status;
    };
    std::optional<PermissionSession> permissionSession_;
    // What the card asked to grow by, by the id of the request it shows.
    std::pair<QString, double> promptGrowth_;
};
