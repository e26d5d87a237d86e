#pragma once

#include "agents/AgentStatus.h"
#include "core/DisplayedAgent.h"
#include "foundation/Scheduler.h"
#include "platform/WindowKeystrokes.h"
#include "shell/island/CompactAccessoryView.h"
#include "skins/FrontmostApp.h"
#include "skins/SkinCatalog.h"
#include "shell/skins/SkinRules.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AgentPermissionService;
class FlankLedger;
class AppSettings;
class BrowserServices;
class DesktopPermissions;
class FrontmostAppMonitor;
class IslandLabel;

// ---- Views ---------------------------------------------------------------------------------

// The small square buttons of the compact browser skin.
class CompactControl final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CompactControl(QString symbol, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

// A coding agent's chip as the agents' views draw it: its two flanks (owned by whoever shows
// them) and how it shows a new status. The island's dispatcher makes it, so the skins need not
// know the agents' views.
struct SkinAgentChip {
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    std::function<void(const std::optional<AgentStatus>&)> show;
};
// Makes the chip of `app`, saying `fallback` while the agent has no status.
using SkinAgentChipMaker = std::function<SkinAgentChip(const FrontmostApp& app, const QString& fallback)>;

// The compact island while the app in front wears a skin: the app on the left (its icon, or its
// glyph in its tint, and its name); on the right three tab buttons for a browser with the
// compact controls on, otherwise the time the app has been in front with a dot in its tint. A
// coding agent in front shows its chip: glyph and model, and its figure ("ready" until it has one).
class CompactSkinIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    // The refresh after a tab button waits this long for the browser to act.
    static constexpr double kRefreshDelay = 0.22;

    CompactSkinIslandView(FrontmostAppMonitor& monitor, BrowserServices& browser, const AppSettings& settings,
                          Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                          SkinAgentChipMaker makeAgentChip, QWidget* parent = nullptr);

private:
    void rebuild();
    void navigate(const FrontmostApp& app, Keystroke key);

    FrontmostAppMonitor& monitor_;
    BrowserServices& browser_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    SkinAgentChipMaker makeAgentChip_;
    std::optional<SkinAgentChip> agent_;
    std::vector<TaskHandle> refreshes_;
};

// The services the skin's card follows and hands to its views.
struct SkinSources {
    FrontmostAppMonitor& monitor;
    BrowserServices& browser;
    DesktopPermissions& permissions;
    const AgentPermissionService& agentPermissions;
};

// What the skin's card reads and does through the island around it.
struct SkinActions {
    // The app in front whose skin shows; none while no app wears one.
    std::function<std::optional<FrontmostApp>()> skinApp;
    // The coding agent the agents' panel would show, in front or in the background.
    std::function<std::optional<DisplayedAgent>()> panelAgent;
    // Whether a permission request waits on the island: its agent's panel then goes first.
    std::function<bool()> asksPermission;
    // An app's skin was turned off from the card: the island lets it go.
    std::function<void()> skinTurnedOff;
};

// The expanded island on the skin activity: the browser view for a browser, the agent view for
// a coding agent (in front or working in the background), the generic skin for any other app,
// else "No active app".
class SkinExpandedView final : public QWidget {
    Q_OBJECT
public:
    enum class Content { none, browser, agent, generic };

    // `makeAgentView` makes the agents' expanded view for a coding agent.
    SkinExpandedView(SkinSources sources, AppSettings& settings, Scheduler& scheduler, SkinActions actions,
                     std::function<QWidget*()> makeAgentView, QWidget* parent = nullptr);

    Content content() const { return content_; }
    // Chooses the content again; the island calls it when what it shows beside the notch changes.
    void choose();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SkinSources sources_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    SkinActions actions_;
    std::function<QWidget*()> makeAgentView_;
    Content content_ = Content::none;
    QString contentApp_;
    QPointer<QWidget> view_;
};
