#pragma once

#include "agents/AgentPermissionRequest.h"
#include "agents/AgentSource.h"
#include "agents/AgentStatus.h"
#include "core/DisplayedAgent.h"
#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/agents/AgentViewRules.h"
#include "shell/island/CompactAccessoryView.h"
#include "shell/kit/ClockFilm.h"
#include "shell/kit/FrameTicker.h"
#include "skins/FrontmostApp.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class AgentPermissionService;
class ClaudeUsageService;
class FlankLedger;
class FrontmostAppMonitor;
class QPainter;
class BudgetBar;
class IslandLabel;
class SignalField;

// The small square mark of a coding-agent app: for Claude Code a pixel creature that walks
// while the session works, blinks amber-eyed while it waits and sits dimmed while idle; for
// any other agent its icon (or sparkles), with a ring that grows and fades while it works.
// It repaints only when its picture changes: never while idle, at the blinks while waiting.
class AgentGlyphView final : public QWidget {
    Q_OBJECT
public:
    AgentGlyphView(Scheduler& scheduler, double side, QWidget* parent = nullptr);

    void setSource(std::optional<AgentSource> source);
    void setState(std::optional<AgentStatus::State> state);
    void setIcon(std::optional<QImage> icon);
    void setWorkingTint(const QColor& tint);
    bool isTicking() const { return next_.isActive() || film_.isPlaying(); }
    // The film that plays the pet's steps in its place, where one can stand.
    ClockFilm& petFilm() { return film_; }

    // The pet's rectangles at clock time `t`, on its 24-unit grid, each with its colour.
    struct PetRect {
        QRectF rect;
        QColor color;
    };
    static std::vector<PetRect> pet(std::optional<AgentStatus::State> state, double t);
    // When the pet's picture next changes after `t`; none while it stands still.
    static std::optional<double> nextPetChange(std::optional<AgentStatus::State> state, double t);
    // The pet's clock time at `at`: its steps follow the wall clock, as its film does.
    static double petTime(const QDateTime& at);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleNext();
    // Hands the pet's coming steps to its film; false where no film can stand for it.
    bool filmPet();
    void paintPet(QPainter& painter, double t) const;

    Scheduler& scheduler_;
    double side_;
    std::optional<AgentSource> source_;
    std::optional<AgentStatus::State> state_;
    std::optional<QImage> icon_;
    QColor tint_ = QColor::fromRgbF(0.85f, 0.47f, 0.30f);
    TaskHandle next_;
    // A film that can no longer stand for the pet leaves it to be painted again, from the next
    // turn of the event loop (it may be lost in the middle of a paint).
    ClockFilm film_;
    TaskHandle filmLost_;
};

// The agent's one compact figure beside the notch: the state, the context fill or the token
// count, as chosen for the app; "Allow?" in amber while a permission prompt waits.
class AgentMetricFlank final : public QWidget {
    Q_OBJECT
public:
    AgentMetricFlank(const AppSettings& settings, const AgentPermissionService& permissions, QString bundleID,
                     QColor accent, QString fallback, QWidget* parent = nullptr);

    void setStatus(const std::optional<AgentStatus>& status);
    // What it shows now: a symbol (or none) and a text.
    QString symbol() const;
    QString text() const;
    bool showsPrompt() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const AppSettings& settings_;
    const AgentPermissionService& permissions_;
    QString bundleID_;
    QColor accent_;
    QString fallback_;
    std::optional<AgentStatus> status_;
    QString shownSymbol_;
    QString shownText_;
};

// The flanks of a coding agent's chip: its glyph and model (else the app's name) left of the
// notch, its figure right of it (`fallback` while it has no status). The flanks' widgets belong
// to whoever shows them.
class AgentChipFlanks final {
public:
    AgentChipFlanks(Scheduler& scheduler, const AppSettings& settings, const AgentPermissionService& permissions,
                    FrontmostApp app, QString fallback);

    const QString& bundleID() const { return app_.bundleID; }
    QWidget* left() const { return left_; }
    AgentMetricFlank* metric() const { return metric_; }
    void show(const std::optional<AgentStatus>& status);

private:
    FrontmostApp app_;
    AgentGlyphView* glyph_ = nullptr;
    IslandLabel* name_ = nullptr;
    QWidget* left_ = nullptr;
    AgentMetricFlank* metric_ = nullptr;
};

// The chip of a coding agent busy in the background: its glyph and model left of the notch,
// its figure right of it.
class CompactAgentIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    // `backgroundAgent`: the agent whose chip shows, none while no agent runs in the background.
    CompactAgentIslandView(FrontmostAppMonitor& monitor, const AgentPermissionService& permissions,
                           const AppSettings& settings, Scheduler& scheduler,
                           std::function<std::optional<FrontmostApp>()> backgroundAgent, FlankLedger& flanks,
                           double notchGapWidth, QWidget* parent = nullptr);

    AgentMetricFlank* metric() const { return chip_ ? chip_->metric() : nullptr; }

private:
    void refresh();

    FrontmostAppMonitor& monitor_;
    const AgentPermissionService& permissions_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    std::function<std::optional<FrontmostApp>()> backgroundAgent_;
    std::optional<AgentChipFlanks> chip_;
};

// A thin budget bar with its label and figure above it. A new share glides there on the settling
// spring; the first one, and one set while the bar is hidden, shows at once.
class BudgetBar final : public QWidget {
    Q_OBJECT
public:
    BudgetBar(Scheduler& scheduler, const AppSettings& settings, QWidget* parent = nullptr);
    void setBar(const QString& label, std::optional<double> fraction, const QString& value, const QColor& tint,
                const QString& detail);
    // The share of the width the fill covers now (1 without a fraction: a faint full bar); the
    // fill is never narrower than its 3-point stub nor wider than the track.
    double drawnShare() const { return share_.value(); }
    bool isAnimating() const { return ticker_.isTicking(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AppSettings& settings_;
    bool placed_ = false;
    QString label_;
    std::optional<double> fraction_;
    QString value_;
    QColor tint_;
    SpringAnimator share_;
    FrameTicker ticker_;
};

// A small button of the agent panel: filled (Allow) or bordered (Deny, the icon buttons).
// It never takes the keyboard focus, so no key answers a prompt.
class AgentButton final : public QAbstractButton {
    Q_OBJECT
public:
    AgentButton(QString symbol, QString text, QColor fill, bool filled, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setDimmed(bool dimmed);
    // How much of the button shows while it fades in, 0 to 1.
    void setFade(double fade);
    double fade() const { return fade_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor fill_;
    bool filled_;
    bool dimmed_ = false;
    double fade_ = 1;
};

// What the agent panel reads and does through the island around it.
struct AgentActions {
    // The agent the panel shows, with its session's status; none leaves the panel empty.
    std::function<std::optional<DisplayedAgent>()> agent;
    // The permission request on show; none while requests are not answered on the island.
    std::function<std::optional<AgentPermissionRequest>()> request;
    std::function<void(const AgentPermissionRequest& request, bool allow)> answer;
    // Shows a project's folder in the file manager.
    std::function<void(const QString& folder)> revealFolder;
    // The app's skin was turned off from the panel: the island lets it go.
    std::function<void()> skinTurnedOff;
    // Room for a prompt too long for the card: the height the island adds to the card now for
    // the request on show, and asking it to add another for a request (0 gives it back).
    std::function<double()> promptGrowth;
    std::function<void(const QString& requestID, double growth)> growForPrompt;
};

// The expanded island for a coding agent: what it is doing and whether it needs the user, its
// budgets, and Allow/Deny while a permission prompt waits; an empty state without a session.
class AgentExpandedView final : public QWidget {
    Q_OBJECT
public:
    AgentExpandedView(FrontmostAppMonitor& monitor, AgentPermissionService& permissions, ClaudeUsageService& usage,
                      AppSettings& settings, Scheduler& scheduler, AgentActions actions, QWidget* parent = nullptr);

    // Reads the agent and the request again; the island calls it when they change other than
    // through the services the panel follows (the asking session read from its log).
    void refresh();
    // Whether the desktop asks for less motion: the signal field then holds still.
    void setReduceMotion(bool reduce);

    static constexpr double usageWidth = 150;
    static constexpr double armDelay = 0.5;

    // Whether Allow answers the request now drawn (it waits a moment after each new one).
    bool isAllowArmed() const;
    AgentButton* allowButton() const { return allow_; }
    AgentButton* denyButton() const { return deny_; }
    // The texts drawn now, for tests and the screenshot check.
    QString headlineText() const;
    std::optional<QString> sublineText() const;
    // What the prompt's line shows on the card now, as drawn; none without a prompt.
    std::optional<QString> promptText() const;
    QString projectText() const;
    bool showsEmptyState() const;
    // How far the pointer's detail line has faded in (0 away, 1 over the panel), and how far a
    // new headline has replaced the one before it (1 when no change is under way).
    double hoverLevel() const { return hover_.value(); }
    double headlineLevel() const { return headlineFade_.value(); }
    // How far the buttons of a new prompt, or of its end, have faded in.
    double buttonsLevel() const { return buttonsFade_.value(); }
    bool isAnimating() const { return ticker_.isTicking(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The left column's texts: the project line, the headline's runs and the subline.
    struct LeftColumn {
        QString project;
        QList<AgentViewRules::Run> headline;
        std::optional<QString> subline;
        // The prompt's request: its line wraps, and is cut shorter only where it may be.
        std::optional<AgentPermissionRequest> request;
    };

    void place();
    void answer(bool allow);
    void setHovering(bool hovering);
    bool step(double seconds);
    void showButtonsFade();
    void paintLeftColumn(QPainter& painter, const LeftColumn& column, double width) const;
    // Where the prompt's line wraps, under the headline and over the buttons.
    QRectF promptRoom() const;
    // The prompt's line for the card: the request's line when it fits the card's room at rest,
    // else cut shorter where it may be until it does; where even the shortest does not, the
    // whole request, and the island is asked to grow the card around it.
    QString fitPrompt(const AgentPermissionRequest& request);
    // The fitted line as it fits the room now: whole, or as much as fits and a mark that more
    // follows (while the island has not grown yet, or can grow no further).
    QString drawnPrompt(const QString& line) const;

    AgentPermissionService& permissions_;
    ClaudeUsageService& usage_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    AgentActions actions_;
    SignalField* field_;
    AgentGlyphView* glyph_;
    BudgetBar* planBar_;
    BudgetBar* contextBar_;
    AgentButton* deny_;
    AgentButton* allow_;
    std::vector<AgentButton*> iconButtons_;
    bool hovering_ = false;
    int pulse_ = 0;
    std::optional<std::optional<QDateTime>> lastActivityAt_;
    // The growth the island had given the card when it was last laid out, and the last asked.
    double laidOutGrowth_ = 0;
    std::optional<std::pair<QString, double>> askedGrowth_;
    std::optional<QString> drawnRequest_;
    std::optional<QString> armedRequest_;
    TaskHandle armTask_;
    TaskHandle timeline_;
    // A change of the headline cross-fades the left column from the texts last drawn.
    std::optional<QString> headlineKey_;
    std::optional<LeftColumn> shownColumn_;
    std::optional<LeftColumn> fadingColumn_;
    SpringAnimator headlineFade_{1};
    SpringAnimator buttonsFade_{1};
    std::optional<bool> shownAsking_;
    SpringAnimator hover_;
    FrameTicker ticker_;
};
