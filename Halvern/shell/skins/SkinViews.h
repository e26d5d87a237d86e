#pragma once

#include "agents/AgentStatus.h"
#include "foundation/Scheduler.h"
#include "platform/WindowKeystrokes.h"
#include "shell/AgentViews.h"
#include "shell/CompactAccessoryViews.h"
#include "skins/FrontmostApp.h"
#include "skins/SkinCatalog.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AppModel;
class IslandLabel;

// ---- Rules ---------------------------------------------------------------------------------

// The tool tip of a compact tab button: "Previous tab", "Next tab", "New tab", else the symbol.
QString compactControlHelp(const QString& symbol);
// What the generic skin says under an app's name when its window gives no context.
QString skinKindLabel(SkinKind kind);
// How long an app has been in front at `now`: 0 for a time in the future or an unknown start.
double secondsInFront(const QDateTime& activatedAt, const QDateTime& now);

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

// The compact island while the app in front wears a skin: the app on the left (its icon, or its
// glyph in its tint, and its name); on the right three tab buttons for a browser with the
// compact controls on, otherwise the time the app has been in front with a dot in its tint. A
// coding agent in front shows its chip: glyph and model, and its figure ("ready" until it has one).
class CompactSkinIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    // The refresh after a tab button waits this long for the browser to act.
    static constexpr double kRefreshDelay = 0.22;

    CompactSkinIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void rebuild();
    void navigate(const FrontmostApp& app, Keystroke key);

    std::optional<AgentChipFlanks> agent_;
    std::vector<TaskHandle> refreshes_;
};

// The expanded island on the skin activity: the browser view for a browser, the agent view for
// a coding agent (in front or working in the background), the generic skin for any other app,
// else "No active app".
class SkinExpandedView final : public QWidget {
    Q_OBJECT
public:
    enum class Content { none, browser, agent, generic };

    SkinExpandedView(AppModel& model, Scheduler& scheduler, QWidget* parent = nullptr);

    Content content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose();

    AppModel& model_;
    Scheduler& scheduler_;
    Content content_ = Content::none;
    QString contentApp_;
    QPointer<QWidget> view_;
};
