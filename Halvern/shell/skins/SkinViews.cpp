#include "shell/skins/SkinViews.h"

#include "agents/AgentPermissionService.h"
#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "shell/kit/AppIconImage.h"
#include "shell/kit/AppTint.h"
#include "shell/skins/BrowserExpandedView.h"
#include "shell/kit/ElapsedTimeLabel.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "skins/BrowserKeys.h"
#include "skins/BrowserServices.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/SkinFormat.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The app's icon, or until it is there (or for an app without one) its catalogue glyph in its
// tint, in an 18 pt column.
QWidget* appGlyph(const FrontmostApp& app, const SkinDefinition& def)
{
    auto* glyph = new IslandLabel(def.glyph, {}, {12, QFont::DemiBold, AppTint::tint(app.bundleID, app.name)});
    glyph->setFixedWidth(18);
    return new FlankRow(0, {new AppIconImage(app.bundleID, app.name, 18, glyph), glyph});
}

// The empty state: a dim sparkles symbol over "No active app".
class NoActiveApp final : public QWidget {
public:
    NoActiveApp()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addStretch();
        column->addWidget(new IslandLabel(QStringLiteral("sparkles"), {}, {24, QFont::Normal, IslandTheme::white(0.3)}),
                          0, Qt::AlignHCenter);
        column->addWidget(
            new IslandLabel({}, islandText("No active app"), {12, QFont::DemiBold, IslandTheme::white(0.45)}), 0,
            Qt::AlignHCenter);
        column->addStretch();
    }
};

// The expanded skin of an app without a view of its own: its icon, name and window context,
// the time it has been in focus, and a button that turns its skin off.
class GenericSkinExpanded final : public QWidget {
public:
    GenericSkinExpanded(FrontmostAppMonitor& monitor, AppSettings& settings, FrontmostApp app, Scheduler& scheduler,
                        std::function<void()> skinTurnedOff)
        : monitor_(monitor)
        , settings_(settings)
        , skinTurnedOff_(std::move(skinTurnedOff))
        , app_(std::move(app))
        , scheduler_(scheduler)
        , context_(new IslandLabel({}, {}, {11, QFont::Medium, {}}))
        , elapsed_(new IslandLabel({}, {}, {18, QFont::DemiBold, IslandTheme::primary(), true}))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->setSpacing(12);
        header->addWidget(new AppIconImage(app_.bundleID, app_.name, 40), 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(new IslandLabel({}, app_.name, {16, QFont::Bold, IslandTheme::primary()}));
        names->addWidget(context_);
        header->addLayout(names, 1);
        header->addSpacing(8);
        auto* focus = new QVBoxLayout;
        focus->setSpacing(1);
        focus->addWidget(elapsed_, 0, Qt::AlignRight);
        focus->addWidget(new IslandLabel({}, islandText("in focus"), {10, QFont::Medium, IslandTheme::white(0.4)}), 0,
                         Qt::AlignRight);
        header->addLayout(focus);
        column->addLayout(header);

        auto* turnOff = new SkinButton(QStringLiteral("eye.slash.fill"), islandText("Turn Off Skin for ") + app_.name);
        turnOff->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(turnOff, &QAbstractButton::clicked, this, [this] { turnOffSkin(); });
        column->addWidget(turnOff);
        column->addStretch(1);

        QObject::connect(&monitor_, &FrontmostAppMonitor::windowTitleChanged, this, [this] { refreshContext(); });
        refreshContext();
        tick();
    }

protected:
    void showEvent(QShowEvent*) override
    {
        tick();
        clock_ = scheduler_.every(1.0, [this] { tick(); });
    }
    void hideEvent(QHideEvent*) override { clock_.cancel(); }

private:
    void refreshContext()
    {
        const SkinDefinition def = SkinCatalog::definition(app_.bundleID, app_.name);
        const std::optional<QString> context = SkinCatalog::context(monitor_.windowTitle(), def.kind, app_.name);
        context_->setText(context.value_or(skinKindLabel(def.kind)));
        context_->setColor(context ? IslandTheme::white(0.55) : AppTint::tint(app_.bundleID, app_.name));
    }
    void tick()
    {
        elapsed_->setText(SkinFormat::longDuration(secondsInFront(app_.activatedAt, scheduler_.clock().wallNow())));
    }
    void turnOffSkin()
    {
        settings_.setSkinSuppressed(true, app_.bundleID);
        Haptics::tick();
        skinTurnedOff_();
    }

    FrontmostAppMonitor& monitor_;
    AppSettings& settings_;
    std::function<void()> skinTurnedOff_;
    FrontmostApp app_;
    Scheduler& scheduler_;
    IslandLabel* context_;
    IslandLabel* elapsed_;
    TaskHandle clock_;
};

}  // namespace

// ---- Rules ---------------------------------------------------------------------------------

QString compactControlHelp(const QString& symbol)
{
    if (symbol == QLatin1String("chevron.left")) return QStringLiteral("Previous tab");
    if (symbol == QLatin1String("chevron.right")) return QStringLiteral("Next tab");
    if (symbol == QLatin1String("plus")) return QStringLiteral("New tab");
    return symbol;
}

QString skinKindLabel(SkinKind kind)
{
    switch (kind) {
    case SkinKind::browser: return islandText("Browsing");
    case SkinKind::agent:
    case SkinKind::generic: return islandText("Active app");
    case SkinKind::canvas: return islandText("Designing");
    case SkinKind::meeting: return islandText("In meeting");
    }
    return islandText("Active app");
}

double secondsInFront(const QDateTime& activatedAt, const QDateTime& now)
{
    if (!activatedAt.isValid() || !now.isValid()) return 0;
    const double seconds = activatedAt.msecsTo(now) / 1000.0;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// ---- Views ---------------------------------------------------------------------------------

CompactControl::CompactControl(QString symbol, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
{
    setFixedSize(24, 22);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(compactControlHelp(symbol_));
    setAccessibleName(toolTip());
}

void CompactControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::white(isDown() ? 0.16 : 0.09));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    SymbolIcon::paint(painter, symbol_, QRectF(rect()), 11, IslandTheme::white(0.9), QFont::Bold);
}

CompactSkinIslandView::CompactSkinIslandView(FrontmostAppMonitor& monitor, BrowserServices& browser,
                                             const AppSettings& settings, Scheduler& scheduler, FlankLedger& flanks,
                                             double notchGapWidth, SkinAgentChipMaker makeAgentChip, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::skin, notchGapWidth, parent)
    , monitor_(monitor)
    , browser_(browser)
    , settings_(settings)
    , scheduler_(scheduler)
    , makeAgentChip_(std::move(makeAgentChip))
{
    connect(&monitor_, &FrontmostAppMonitor::appChanged, this, &CompactSkinIslandView::rebuild);
    connect(&settings_, &AppSettings::browserCompactControlsEnabledChanged, this, &CompactSkinIslandView::rebuild);
    connect(&monitor_, &FrontmostAppMonitor::agentChanged, this, [this](const std::optional<AgentStatus>& status) {
        if (agent_) agent_->show(status);
    });
    rebuild();
}

void CompactSkinIslandView::rebuild()
{
    agent_.reset();
    const std::optional<FrontmostApp> app = monitor_.app();
    if (!app) {
        hideFlanks();
        return;
    }
    const SkinDefinition def = SkinCatalog::definition(app->bundleID, app->name);
    if (def.kind == SkinKind::agent) {
        agent_ = makeAgentChip_(*app, QStringLiteral("ready"));
        agent_->show(monitor_.agent());
        showFlanks(agent_->left, agent_->right);
        return;
    }
    auto* left = new FlankRow(
        7, {appGlyph(*app, def), new IslandLabel({}, app->name, {13, QFont::DemiBold, IslandTheme::primary()})});
    QWidget* right = nullptr;
    if (def.kind == SkinKind::browser && settings_.browserCompactControlsEnabled()) {
        auto* previous = new CompactControl(QStringLiteral("chevron.left"));
        auto* next = new CompactControl(QStringLiteral("chevron.right"));
        auto* newTab = new CompactControl(QStringLiteral("plus"));
        const FrontmostApp shown = *app;
        connect(previous, &QAbstractButton::clicked, this,
                [this, shown] { navigate(shown, BrowserKeys::previousTab()); });
        connect(next, &QAbstractButton::clicked, this, [this, shown] { navigate(shown, BrowserKeys::nextTab()); });
        connect(newTab, &QAbstractButton::clicked, this, [this, shown] { navigate(shown, BrowserKeys::newTab()); });
        right = new FlankRow(4, {previous, next, newTab});
    } else {
        auto* elapsed = new ElapsedTimeLabel(scheduler_, 12, 0.85);
        elapsed->setStart(app->activatedAt);
        right = new FlankRow(7, {elapsed, new ColorDot(AppTint::tint(app->bundleID, app->name), 6)});
    }
    showFlanks(left, right);
}

void CompactSkinIslandView::navigate(const FrontmostApp& app, Keystroke key)
{
    Haptics::tick();
    browser_.keys().press(app.processID, key);
    std::erase_if(refreshes_, [](const TaskHandle& task) { return !task.isActive(); });
    QPointer<FrontmostAppMonitor> monitor(&monitor_);
    refreshes_.push_back(scheduler_.after(kRefreshDelay, [monitor] {
        if (!monitor) return;
        monitor->lastBrowserFetch.reset();
        monitor->refreshBrowserState();
    }));
}

SkinExpandedView::SkinExpandedView(SkinSources sources, AppSettings& settings, Scheduler& scheduler,
                                   SkinActions actions, std::function<QWidget*()> makeAgentView, QWidget* parent)
    : QWidget(parent)
    , sources_(sources)
    , settings_(settings)
    , scheduler_(scheduler)
    , actions_(std::move(actions))
    , makeAgentView_(std::move(makeAgentView))
{
    FrontmostAppMonitor& monitor = sources_.monitor;
    const auto rechoose = [this] { choose(); };
    connect(&monitor, &FrontmostAppMonitor::appChanged, this, rechoose);
    connect(&monitor, &FrontmostAppMonitor::isFullscreenChanged, this, rechoose);
    connect(&monitor, &FrontmostAppMonitor::runningAgentChanged, this, rechoose);
    connect(&sources_.agentPermissions, &AgentPermissionService::pendingChanged, this, rechoose);
    connect(&settings_, &AppSettings::agentPermissionsEnabledChanged, this, rechoose);
    choose();
}

void SkinExpandedView::choose()
{
    Content content = Content::none;
    std::optional<FrontmostApp> app;
    if (actions_.asksPermission()) {
        // A pending permission request goes before the skin in front: its agent's panel asks.
        content = Content::agent;
        app = actions_.panelAgent()->app;
    } else if (const std::optional<FrontmostApp> active = actions_.skinApp()) {
        app = active;
        switch (SkinCatalog::definition(active->bundleID, active->name).kind) {
        case SkinKind::agent: content = Content::agent; break;
        case SkinKind::browser: content = Content::browser; break;
        default: content = Content::generic; break;
        }
    } else if (const std::optional<DisplayedAgent> agent = actions_.panelAgent()) {
        // A coding agent busy in the background, or a permission request without one.
        content = Content::agent;
        app = agent->app;
    }
    const QString appID = app ? app->bundleID : QString();
    if (view_ && content == content_ && appID == contentApp_) {
        // The same browser in another process (a second profile, or started again): its
        // shortcuts and tab switches go there.
        if (auto* browser = dynamic_cast<BrowserExpandedView*>(view_.data())) browser->setApp(*app);
        return;
    }
    content_ = content;
    contentApp_ = appID;
    delete view_;
    switch (content) {
    case Content::none: view_ = new NoActiveApp; break;
    case Content::browser:
        view_ = new BrowserExpandedView(sources_.browser, sources_.monitor, sources_.permissions, settings_, *app,
                                        scheduler_);
        break;
    case Content::agent: view_ = makeAgentView_(); break;
    case Content::generic:
        view_ = new GenericSkinExpanded(sources_.monitor, settings_, *app, scheduler_, actions_.skinTurnedOff);
        break;
    }
    view_->setParent(this);
    // 12 pt of room below the content.
    view_->setGeometry(rect().adjusted(0, 0, 0, -12));
    view_->show();
}

void SkinExpandedView::resizeEvent(QResizeEvent*)
{
    if (view_) view_->setGeometry(rect().adjusted(0, 0, 0, -12));
}
