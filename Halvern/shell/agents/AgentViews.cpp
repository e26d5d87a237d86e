#include "shell/agents/AgentViews.h"

#include "agents/AgentPermissionService.h"
#include "agents/ClaudeUsageService.h"
#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "notifications/AppIconProvider.h"
#include "platform/DesktopEntries.h"
#include "shell/agents/AgentViewRules.h"
#include "shell/island/CompactFlanks.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/agents/SignalField.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/kit/OwnGround.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/SkinCatalog.h"
#include "foundation/ToolTipText.h"

#include <QDir>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace R = AgentViewRules;
using State = AgentStatus::State;

namespace {

QColor petBody() { return QColor::fromRgbF(0.851f, 0.467f, 0.341f); }

double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// The smallest boundary k·period + offset after t.
double nextBoundary(double t, double period, double offset)
{
    const double k = std::floor((t - offset) / period) + 1;
    return k * period + offset;
}

}  // namespace

// ---- Glyph ---------------------------------------------------------------------------------------

AgentGlyphView::AgentGlyphView(Scheduler& scheduler, double side, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , side_(side)
    , film_(*this, scheduler, [this] { filmLost_ = scheduler_.after(0, [this] { scheduleNext(); }); })
{
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AgentGlyphView::sizeHint() const { return {int(std::ceil(side_)), int(std::ceil(side_))}; }

void AgentGlyphView::setSource(std::optional<AgentSource> source)
{
    if (source == source_) return;
    source_ = source;
    update();
    scheduleNext();
}

void AgentGlyphView::setState(std::optional<State> state)
{
    if (state == state_) return;
    state_ = state;
    update();
    scheduleNext();
}

void AgentGlyphView::setIcon(std::optional<QImage> icon)
{
    icon_ = std::move(icon);
    update();
}

void AgentGlyphView::setWorkingTint(const QColor& tint)
{
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

std::vector<AgentGlyphView::PetRect> AgentGlyphView::pet(std::optional<State> state, double t)
{
    const bool still = !state || *state == State::idle;
    QColor body = petBody();
    body.setAlphaF(still ? 0.45f : 1.0f);
    double dx = 0, dy = 0;
    bool odd = false;
    bool blinking = false;
    if (state == State::working) {
        odd = (qint64(std::trunc(t / 0.18)) % 2) != 0;
        dx = odd ? 0.6 : -0.4;
        dy = odd ? 1.4 : 0;
        blinking = std::fmod(t, 2.4) < 0.15;
    } else if (state == State::waiting) {
        blinking = std::fmod(t, 3.6) < 0.15;
    }
    const bool working = state == State::working;
    const double l13 = working && !odd ? 0.8763 : 2.921;
    const double l24 = working && odd ? 0.8763 : 2.921;
    const double d24 = working && odd ? dy : 0;
    std::vector<PetRect> rects = {
        {{3 + dx, 5 + dy, 18, 5.949}, body},
        {{0 + dx, 10.949 + dy, 24, 3.102}, body},
        {{3 + dx, 14.051 + dy, 18, 3.028}, body},
        {{4.487 + dx, 17.079, 1.513, l13}, body},
        {{7.488 + dx, 17.079 + d24, 1.512, l24}, body},
        {{15 + dx, 17.079, 1.513, l13}, body},
        {{18 + dx, 17.079 + d24, 1.513, l24}, body},
    };
    QColor eye = state == State::waiting ? R::amber() : QColor(Qt::black);
    if (blinking) eye = body;
    const double eyeY = still ? 9.6 + dy : 8.102 + dy;
    const double eyeHeight = still ? 1.3 : 2.847;
    rects.push_back({{6 + dx, eyeY, 1.5, eyeHeight}, eye});
    rects.push_back({{16.5 + dx, eyeY, 1.5, eyeHeight}, eye});
    return rects;
}

std::optional<double> AgentGlyphView::nextPetChange(std::optional<State> state, double t)
{
    if (state == State::waiting) return std::min(nextBoundary(t, 3.6, 0), nextBoundary(t, 3.6, 0.15));
    if (state == State::working) {
        return std::min({nextBoundary(t, 0.18, 0), nextBoundary(t, 2.4, 0), nextBoundary(t, 2.4, 0.15)});
    }
    return std::nullopt;
}

double AgentGlyphView::petTime(const QDateTime& at)
{
    // Within the 7.2 s that every one of the pet's periods divides, where its times are exact.
    return double(at.toMSecsSinceEpoch() % 7200) / 1000;
}

void AgentGlyphView::showEvent(QShowEvent*) { scheduleNext(); }

void AgentGlyphView::hideEvent(QHideEvent*)
{
    next_.cancel();
    filmLost_.cancel();
    film_.stop();
}

bool AgentGlyphView::filmPet()
{
    const std::optional<State> state = state_;
    return film_.play({
        [state](const QDateTime& at) -> std::optional<double> {
            // Changes come on whole milliseconds: the one after this moment's own.
            const double t = petTime(at);
            const std::optional<double> next = nextPetChange(state, t + 0.0005);
            return next ? std::optional(*next - t) : std::nullopt;
        },
        [this](QPainter& painter, const QDateTime& at) { paintPet(painter, petTime(at)); },
    });
}

void AgentGlyphView::scheduleNext()
{
    next_.cancel();
    filmLost_.cancel();
    if (!isVisible()) return film_.stop();
    // A waiting pet's blinks are played as a film where one can stand: the app wakes about
    // once a minute to make the next, where it would repaint at every blink. A working pet
    // steps too often for a film's frames to reach far; it repaints its steps.
    const bool pet = source_ == AgentSource::claude;
    if (pet && state_ == State::waiting && filmPet()) return;
    film_.stop();
    const double now = pet ? petTime(scheduler_.clock().wallNow()) : scheduler_.now();
    std::optional<double> at;
    if (pet) {
        at = nextPetChange(state_, now);
    } else if (state_ == State::working) {
        at = now + 1.0 / 30;  // the ring grows and fades
    }
    if (!at) return;
    next_ = scheduler_.after(std::max(0.001, *at - now + 0.0005), [this] {
        // On the island's body a step of the pet repaints the glyph alone.
        OwnGround::follow(*this);
        update();
        scheduleNext();
    });
}

void AgentGlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OwnGround::paint(*this, painter);
    if (source_ == AgentSource::claude) return paintPet(painter, petTime(scheduler_.clock().wallNow()));
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = scheduler_.now();
    const double side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const bool working = state_ == State::working;
    // One 1.1 s cycle, eased out: the ring grows and fades, the glow swells.
    const double phase = std::fmod(t, 1.1) / 1.1;
    const double eased = 1 - (1 - phase) * (1 - phase);
    if (working) {
        QColor glow = tint_;
        glow.setAlphaF(float(0.3 + 0.55 * eased) * 0.35f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        const double grow = side * (0.12 + 0.22 * eased);
        painter.drawRoundedRect(box.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), side * 0.3, side * 0.3);
    }
    if (icon_ && !icon_->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, *icon_);
    } else {
        SymbolIcon::paint(painter, u"sparkles", box, side * 0.6, tint_, QFont::DemiBold);
    }
    if (working) {
        QColor ring = tint_;
        ring.setAlphaF(float(0.55 * (1 - eased)));
        const double scale = 1 + 0.45 * eased;
        const QPointF centre = box.center();
        QRectF ringBox(0, 0, side * scale, side * scale);
        ringBox.moveCenter(centre);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ringBox.adjusted(0.75, 0.75, -0.75, -0.75), side * 0.24 * scale, side * 0.24 * scale);
    }
}

void AgentGlyphView::paintPet(QPainter& painter, double t) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = width() / 24.0;
    painter.setPen(Qt::NoPen);
    painter.translate(0, (height() - std::min(width(), height())) / 2.0);
    for (const PetRect& rect : pet(state_, t)) {
        painter.fillRect(
            QRectF(rect.rect.x() * unit, rect.rect.y() * unit, rect.rect.width() * unit, rect.rect.height() * unit),
            rect.color);
    }
}

// ---- Metric flank -----------------------------------------------------------------------------------

AgentMetricFlank::AgentMetricFlank(const AppSettings& settings, const AgentPermissionService& permissions,
                                   QString bundleID, QColor accent, QString fallback, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , permissions_(permissions)
    , bundleID_(std::move(bundleID))
    , accent_(std::move(accent))
    , fallback_(std::move(fallback))
{
    connect(&settings_, &AppSettings::agentPermissionsEnabledChanged, this, &AgentMetricFlank::refresh);
    connect(&settings_, &AppSettings::agentMetricByBundleIDChanged, this, &AgentMetricFlank::refresh);
    connect(&permissions_, &AgentPermissionService::pendingChanged, this, &AgentMetricFlank::refresh);
    refresh();
}

void AgentMetricFlank::setStatus(const std::optional<AgentStatus>& status)
{
    status_ = status;
    refresh();
}

bool AgentMetricFlank::showsPrompt() const
{
    return settings_.agentPermissionsEnabled() && permissions_.current().has_value();
}

QString AgentMetricFlank::symbol() const { return shownSymbol_; }
QString AgentMetricFlank::text() const { return shownText_; }

void AgentMetricFlank::refresh()
{
    QString symbol;
    QString text;
    if (showsPrompt()) {
        symbol = QStringLiteral("hand.raised.fill");
        text = QStringLiteral("Allow?");
    } else {
        const R::Figure figure =
            R::figure(R::metricChoice(settings_.agentMetricByBundleID(), bundleID_), status_, fallback_);
        symbol = figure.symbol;
        text = figure.text;
    }
    if (symbol == shownSymbol_ && text == shownText_) return;
    const QSize before = sizeHint();
    shownSymbol_ = symbol;
    shownText_ = text;
    if (sizeHint() != before) updateGeometry();
    update();
}

QSize AgentMetricFlank::sizeHint() const
{
    const QFont font = IslandLabel::font(12, QFont::DemiBold);
    // A count keeps the room of the longest text of its kind, so the chip keeps its size while
    // it counts.
    const QString widest = shownSymbol_ == QLatin1String("flame.fill")          ? QStringLiteral("888.8k")
                           : shownSymbol_ == QLatin1String("gauge.with.needle") ? QStringLiteral("100%")
                                                                                : QString();
    double width = shownSymbol_.isEmpty() || showsPrompt() ? textWidth(font, shownText_)
                                                           : std::max(IslandLabel::fixedDigitsWidth(font, shownText_),
                                                                      IslandLabel::fixedDigitsWidth(font, widest));
    if (!shownSymbol_.isEmpty()) width += 12 + (showsPrompt() ? 5 : 6);
    return {int(std::ceil(width)) + 1, 18};
}

void AgentMetricFlank::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = IslandLabel::font(12, QFont::DemiBold);
    painter.setFont(font);
    double x = 0;
    const bool prompt = showsPrompt();
    if (!shownSymbol_.isEmpty()) {
        const QColor color = prompt ? R::amber() : accent_;
        SymbolIcon::paint(painter, shownSymbol_, QRectF(0, 0, 12, height()), 10, color, QFont::DemiBold);
        x = 12 + (prompt ? 5 : 6);
    }
    const QRectF box(x, 0, width() - x, height());
    if (prompt) {
        painter.setPen(R::amber());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shownText_);
    } else if (shownSymbol_.isEmpty()) {
        painter.setPen(IslandTheme::white(0.6));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shownText_);
    } else {
        painter.setPen(IslandTheme::white(0.9));
        IslandLabel::drawFixedDigits(painter, box, Qt::AlignLeft | Qt::AlignVCenter, shownText_);
    }
}

// ---- Compact chip ---------------------------------------------------------------------------------------

CompactAgentIslandView::CompactAgentIslandView(FrontmostAppMonitor& monitor, const AgentPermissionService& permissions,
                                               const AppSettings& settings, Scheduler& scheduler,
                                               std::function<std::optional<FrontmostApp>()> backgroundAgent,
                                               FlankLedger& flanks, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::agent, notchGapWidth, parent)
    , monitor_(monitor)
    , permissions_(permissions)
    , settings_(settings)
    , scheduler_(scheduler)
    , backgroundAgent_(std::move(backgroundAgent))
{
    connect(&monitor_, &FrontmostAppMonitor::runningAgentChanged, this, &CompactAgentIslandView::refresh);
    refresh();
}

void CompactAgentIslandView::refresh()
{
    const auto app = backgroundAgent_();
    if (!app) {
        hideFlanks();
        chip_.reset();
        return;
    }
    if (!chip_ || chip_->bundleID() != app->bundleID) {
        chip_.emplace(scheduler_, settings_, permissions_, *app, QStringLiteral("running"));
        showFlanks(chip_->left(), chip_->metric());
    }
    chip_->show(monitor_.runningAgent());
}

AgentChipFlanks::AgentChipFlanks(Scheduler& scheduler, const AppSettings& settings,
                                 const AgentPermissionService& permissions, FrontmostApp app, QString fallback)
    : app_(std::move(app))
{
    const QColor accent = R::accent(app_.bundleID, app_.name);
    glyph_ = new AgentGlyphView(scheduler, 17);
    glyph_->setSource(SkinCatalog::definition(app_.bundleID, app_.name).agentSource);
    glyph_->setIcon(AppIconProvider::icon(app_.bundleID, app_.name));
    // The glyph may stay on the flank a moment longer than the chip.
    QObject::connect(&AppIconProvider::instance(), &AppIconProvider::arrived, glyph_,
                     [glyph = glyph_, app = app_](const QString& key) {
                         if (AppIconProvider::isFor(key, app.bundleID, app.name))
                             glyph->setIcon(AppIconProvider::icon(app.bundleID, app.name));
                     });
    glyph_->setWorkingTint(accent);
    name_ = new IslandLabel({}, {}, {13, QFont::DemiBold, IslandTheme::white(1.0)});
    left_ = new FlankRow(8, {glyph_, name_});
    metric_ = new AgentMetricFlank(settings, permissions, app_.bundleID, accent, std::move(fallback));
}

void AgentChipFlanks::show(const std::optional<AgentStatus>& status)
{
    glyph_->setState(status ? std::optional<State>(status->state) : std::nullopt);
    name_->setText(status && status->model ? *status->model : app_.name);
    metric_->setStatus(status);
}

// ---- Budget bar ----------------------------------------------------------------------------------------

BudgetBar::BudgetBar(Scheduler& scheduler, const AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , ticker_(scheduler, [this](double seconds) {
        share_.step(seconds);
        update();
        return share_.isMoving();
    })
{
}

void BudgetBar::setBar(const QString& label, std::optional<double> fraction, const QString& value, const QColor& tint,
                       const QString& detail)
{
    if (placed_ && label == label_ && fraction == fraction_ && value == value_ && tint == tint_ && detail == toolTip())
        return;
    label_ = label;
    fraction_ = fraction;
    value_ = value;
    tint_ = tint;
    setToolTip(detail);
    // A negative or invalid share counts as 0; without a fraction the faint bar is full.
    const double share = !fraction ? 1.0 : (std::isfinite(*fraction) ? std::clamp(*fraction, 0.0, 1.0) : 0.0);
    if (!placed_ || isHidden()) {
        ticker_.stop();
        share_.jumpTo(share);
    } else {
        share_.animateTo(share, Springs::settle(settings_.animationSpeed()));
        if (share_.isMoving()) ticker_.start();
    }
    placed_ = true;
    update();
}

QSize BudgetBar::sizeHint() const { return {150, 19}; }

void BudgetBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = IslandLabel::font(10, QFont::Medium);
    const QFont valueFont = IslandLabel::font(10, QFont::DemiBold);
    painter.setFont(labelFont);
    painter.setPen(IslandTheme::white(0.45));
    const double valueWidth = IslandLabel::fixedDigitsWidth(valueFont, value_);
    const QRectF textRow(0, 0, width(), 12);
    painter.drawText(textRow.adjusted(0, 0, -valueWidth - 6, 0), Qt::AlignLeft | Qt::AlignBottom,
                     QFontMetricsF(labelFont).elidedText(label_, Qt::ElideRight, width() - valueWidth - 6));
    painter.setFont(valueFont);
    painter.setPen(IslandTheme::white(0.75));
    IslandLabel::drawFixedDigits(painter, textRow, Qt::AlignRight | Qt::AlignBottom, value_);

    const QRectF track(0, 17, width(), 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::white(0.12));
    painter.drawRoundedRect(track, 1, 1);
    QColor fill = tint_;
    if (!fraction_) fill.setAlphaF(0.35f);
    // The spring may swing a little past its share: the fill stays between the stub and the track.
    const double fillWidth = std::clamp(width() * share_.value(), 3.0, std::max(3.0, double(width())));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 17, fillWidth, 2), 1, 1);
}

// ---- Buttons ---------------------------------------------------------------------------------------------

AgentButton::AgentButton(QString symbol, QString text, QColor fill, bool filled, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , fill_(std::move(fill))
    , filled_(filled)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void AgentButton::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    update();
}

void AgentButton::setFade(double fade)
{
    fade = std::clamp(fade, 0.0, 1.0);
    if (fade == fade_) return;
    fade_ = fade;
    update();
}

QSize AgentButton::sizeHint() const
{
    if (text().isEmpty()) return {24, 20};
    return {int(std::ceil(textWidth(IslandLabel::font(11.5, QFont::DemiBold), text()))) + 24, 22};
}

void AgentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double opacity = dimmed_ ? 0.55 : (isDown() ? 0.8 : 1.0);
    painter.setOpacity(opacity * fade_);
    if (filled_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
    } else {
        painter.setPen(QPen(IslandTheme::white(underMouse() ? 0.45 : 0.3), 1));
        painter.setBrush(IslandTheme::white(underMouse() ? 0.12 : 0.06));
    }
    painter.drawRoundedRect(plate, 6, 6);
    const QColor ink = filled_ ? QColor(Qt::black) : IslandTheme::white(0.9);
    if (text().isEmpty()) {
        SymbolIcon::paint(painter, symbol_, plate, 11, ink, QFont::DemiBold);
        return;
    }
    painter.setFont(IslandLabel::font(11.5, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(plate, Qt::AlignCenter, text());
}

// ---- Expanded panel ----------------------------------------------------------------------------------

namespace {

struct PanelState {
    FrontmostApp app;
    std::optional<AgentStatus> status;
    std::optional<AgentPermissionRequest> request;
    std::optional<AgentSource> source;
    QColor accent;
};

std::optional<PanelState> panelState(const AgentActions& actions)
{
    const auto agent = actions.agent();
    if (!agent) return std::nullopt;
    return PanelState{agent->app, agent->status, actions.request(),
                      SkinCatalog::definition(agent->app.bundleID, agent->app.name).agentSource,
                      R::accent(agent->app.bundleID, agent->app.name)};
}

constexpr double kColumnGap = 18;
constexpr double kHeadlineY = 26;

// The prompt's line: wrapped anywhere, so a long word never runs past the column.
QFont promptFont() { return IslandLabel::font(12, QFont::Medium); }
constexpr int kPromptFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
double promptHeight(const QString& text, double width)
{
    return QFontMetricsF(promptFont()).boundingRect(QRectF(0, 0, width, 1e6), kPromptFlags, text).height();
}

// The panel's changes (the pointer coming and going, a new headline) move on one spring.
Spring panelSpring(const AppSettings& settings) { return Springs::reveal(settings.animationSpeed()); }

}  // namespace

AgentExpandedView::AgentExpandedView(FrontmostAppMonitor& monitor, AgentPermissionService& permissions,
                                     ClaudeUsageService& usage, AppSettings& settings, Scheduler& scheduler,
                                     AgentActions actions, QWidget* parent)
    : QWidget(parent)
    , permissions_(permissions)
    , usage_(usage)
    , settings_(settings)
    , scheduler_(scheduler)
    , actions_(std::move(actions))
    , field_(new SignalField(scheduler, this))
    , glyph_(new AgentGlyphView(scheduler, 16, this))
    , planBar_(new BudgetBar(scheduler, settings, this))
    , contextBar_(new BudgetBar(scheduler, settings, this))
    , deny_(new AgentButton({}, QStringLiteral("Deny"), {}, false, this))
    , allow_(new AgentButton({}, QStringLiteral("Allow"), R::amber(), true, this))
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    setMouseTracking(true);
    connect(deny_, &QAbstractButton::clicked, this, [this] { answer(false); });
    connect(allow_, &QAbstractButton::clicked, this, [this] { answer(true); });
    const auto iconButton = [this](const char* symbol, std::function<void()> action) {
        auto* button = new AgentButton(QString::fromLatin1(symbol), {}, {}, false, this);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        iconButtons_.push_back(button);
    };
    iconButton("arrow.up.forward.app", [this] {
        Haptics::tick();
        const auto state = panelState(actions_);
        if (!state) return;
        // The app's desktop entry when it has one; otherwise the tick is all there is.
        if (const auto entry = DesktopEntries::installed().forApp(state->app.bundleID, state->app.name))
            DesktopEntries::installed().launch(entry->id);
    });
    iconButton("folder", [this] {
        Haptics::tick();
        const auto state = panelState(actions_);
        if (state && state->status && state->status->cwd) actions_.revealFolder(*state->status->cwd);
    });
    iconButton("eye.slash", [this] {
        const auto state = panelState(actions_);
        if (!state) return;
        settings_.setSkinSuppressed(true, state->app.bundleID);
        Haptics::tick();
        actions_.skinTurnedOff();
    });

    const auto follow = [this](auto* sender, auto signal) {
        connect(sender, signal, this, &AgentExpandedView::refresh);
    };
    follow(&monitor, &FrontmostAppMonitor::agentChanged);
    follow(&monitor, &FrontmostAppMonitor::runningAgentChanged);
    follow(&monitor, &FrontmostAppMonitor::appChanged);
    follow(&permissions_, &AgentPermissionService::pendingChanged);
    follow(&usage_, &ClaudeUsageService::usageChanged);
    follow(&usage_, &ClaudeUsageService::lastErrorChanged);
    connect(&AppIconProvider::instance(), &AppIconProvider::arrived, this, [this](const QString& key) {
        const auto state = panelState(actions_);
        if (state && AppIconProvider::isFor(key, state->app.bundleID, state->app.name)) refresh();
    });
    follow(&settings_, &AppSettings::agentPermissionsEnabledChanged);
    follow(&settings_, &AppSettings::claudeUsageEnabledChanged);
    refresh();
}

void AgentExpandedView::setReduceMotion(bool reduce) { field_->setReduceMotion(reduce); }

bool AgentExpandedView::isAllowArmed() const { return drawnRequest_ && armedRequest_ == drawnRequest_; }

void AgentExpandedView::answer(bool allow)
{
    const auto request = actions_.request();
    // Only the request on screen is answered, and Allow only once it has been seen a moment.
    if (!request || request->id != drawnRequest_) return;
    if (allow && !isAllowArmed()) return;
    actions_.answer(*request, allow);
}

void AgentExpandedView::showEvent(QShowEvent*)
{
    // The relative times advance every 30 s while the panel is on screen.
    timeline_ = scheduler_.every(30, [this] { refresh(); });
    refresh();
}

void AgentExpandedView::hideEvent(QHideEvent*) { timeline_.cancel(); }

void AgentExpandedView::enterEvent(QEnterEvent*) { setHovering(true); }

void AgentExpandedView::leaveEvent(QEvent*) { setHovering(false); }

void AgentExpandedView::showButtonsFade()
{
    const double fade = buttonsFade_.value();
    for (AgentButton* button : {deny_, allow_}) button->setFade(fade);
    for (AgentButton* button : iconButtons_) button->setFade(fade);
}

void AgentExpandedView::setHovering(bool hovering)
{
    if (hovering == hovering_) return;
    hovering_ = hovering;
    hover_.animateTo(hovering ? 1 : 0, panelSpring(settings_));
    if (hover_.isMoving()) ticker_.start();
    update();
}

bool AgentExpandedView::step(double seconds)
{
    hover_.step(seconds);
    headlineFade_.step(seconds);
    if (!headlineFade_.isMoving()) fadingColumn_.reset();
    buttonsFade_.step(seconds);
    showButtonsFade();
    update();
    return hover_.isMoving() || headlineFade_.isMoving() || buttonsFade_.isMoving();
}

QString AgentExpandedView::headlineText() const
{
    const auto state = panelState(actions_);
    if (!state) return {};
    QString text;
    for (const R::Run& run : R::headline(state->status, state->request, scheduler_.clock().wallNow())) text += run.text;
    return text;
}

std::optional<QString> AgentExpandedView::sublineText() const
{
    const auto state = panelState(actions_);
    if (!state) return std::nullopt;
    return R::subline(state->status, state->request, scheduler_.clock().wallNow(), QDir::homePath());
}

std::optional<QString> AgentExpandedView::promptText() const
{
    if (!shownColumn_ || !shownColumn_->request || !shownColumn_->subline) return std::nullopt;
    return drawnPrompt(*shownColumn_->subline);
}

QRectF AgentExpandedView::promptRoom() const
{
    const double top = kHeadlineY + 25;
    return QRectF(0, top, width() - usageWidth - kColumnGap, std::max(16.0, height() - 22 - 4 - top));
}

QString AgentExpandedView::fitPrompt(const AgentPermissionRequest& request)
{
    const QString home = QDir::homePath();
    const auto line = [&](int wordLength) {
        return R::subline(std::nullopt, request, {}, home, wordLength).value_or(QString());
    };
    QString text = line(AgentPermissionRequest::detailLength);
    const QRectF room = promptRoom();
    if (room.width() < 40) return text;  // not laid out yet
    const double restRoom = std::max(16.0, room.height() - laidOutGrowth_);
    const auto fits = [&](const QString& candidate) { return promptHeight(candidate, room.width()) <= restRoom; };
    double growth = 0;
    if (!fits(text)) {
        const int shorter[] = {32, 16, 8};
        const auto fitting = std::find_if(std::begin(shorter), std::end(shorter),
                                          [&](int wordLength) { return fits(line(wordLength)); });
        if (fitting != std::end(shorter)) {
            text = line(*fitting);
        } else {
            text = line(std::numeric_limits<int>::max());
            growth = std::ceil(promptHeight(text, room.width()) - restRoom);
        }
    }
    if (actions_.growForPrompt && askedGrowth_ != std::pair(request.id, growth)) {
        askedGrowth_ = {request.id, growth};
        actions_.growForPrompt(request.id, growth);
    }
    return text;
}

QString AgentExpandedView::drawnPrompt(const QString& line) const
{
    const QRectF room = promptRoom();
    const auto fits = [&](const QString& text) { return promptHeight(text, room.width()) <= room.height(); };
    if (fits(line)) return line;
    // As much as fits and a mark that more follows: the card's tooltip holds the rest.
    const QString more = QStringLiteral(" \u2026 (continues)");
    qsizetype low = 0;
    for (qsizetype high = line.size(); low < high;) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(line.left(middle) + more)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    if (low > 0 && line.at(low - 1).isHighSurrogate()) --low;
    return line.left(low).trimmed() + more;
}

QString AgentExpandedView::projectText() const
{
    const auto state = panelState(actions_);
    return state ? R::projectLine(state->app.name, state->status, state->request) : QString();
}

bool AgentExpandedView::showsEmptyState() const
{
    const auto state = panelState(actions_);
    return !state || R::isEmpty(state->status, state->request.has_value());
}

void AgentExpandedView::refresh()
{
    const auto state = panelState(actions_);
    const QDateTime now = scheduler_.clock().wallNow();
    if (!state) {
        for (QWidget* w : std::initializer_list<QWidget*>{planBar_, contextBar_, deny_, allow_, glyph_}) w->hide();
        headlineKey_.reset();
        shownColumn_.reset();
        fadingColumn_.reset();
        headlineFade_.jumpTo(1);
        update();
        return;
    }
    const bool empty = R::isEmpty(state->status, state->request.has_value());

    // The field: waiting while a prompt is open, else the session's state.
    SignalMode mode;
    if (state->request) {
        mode.kind = SignalMode::Kind::waiting;
    } else if (state->status) {
        switch (state->status->state) {
        case State::working: mode = {SignalMode::Kind::working, R::intensity(state->status, now)}; break;
        case State::waiting: mode.kind = SignalMode::Kind::waiting; break;
        case State::idle: mode.kind = SignalMode::Kind::idle; break;
        }
    }
    field_->setMode(mode);
    field_->setAccent(state->accent);
    const std::optional<QDateTime> activityAt =
        state->status && state->status->activity ? std::optional(state->status->activity->at) : std::nullopt;
    if (lastActivityAt_ && *lastActivityAt_ != activityAt) field_->setPulse(++pulse_);
    lastActivityAt_ = activityAt;

    glyph_->setSource(state->source);
    glyph_->setState(empty ? std::optional(State::idle)
                           : (state->status ? std::optional(state->status->state) : std::nullopt));
    glyph_->setIcon(AppIconProvider::icon(state->app.bundleID, state->app.name));
    glyph_->setWorkingTint(state->accent);
    glyph_->setFixedSize(empty ? 30 : 16, empty ? 30 : 16);

    // A new request on screen: Allow waits a moment before it answers.
    const std::optional<QString> requestID = state->request ? std::optional(state->request->id) : std::nullopt;
    if (requestID != drawnRequest_) {
        drawnRequest_ = requestID;
        armedRequest_.reset();
        armTask_.cancel();
        if (requestID) {
            armTask_ = scheduler_.after(armDelay, [this, id = *requestID] {
                if (drawnRequest_ == id) armedRequest_ = id;
                allow_->setDimmed(false);
            });
        }
    }
    allow_->setDimmed(!isAllowArmed());
    deny_->setVisible(state->request.has_value());
    allow_->setVisible(state->request.has_value());
    // The whole request stays within reach on the card: over its text and its buttons.
    setToolTip(state->request ? literalToolTip(R::requestTooltip(*state->request, QDir::homePath())) : QString());
    if (state->request) {
        allow_->setToolTip(toolTip());
        deny_->setToolTip(toolTip());
    }
    iconButtons_[0]->setToolTip(literalToolTip(QStringLiteral("Open ") + state->app.name));
    iconButtons_[1]->setToolTip(literalToolTip(state->status && state->status->cwd
                                                   ? QStringLiteral("Reveal project \u00B7 ") + *state->status->cwd
                                                   : QString()));
    iconButtons_[2]->setToolTip(
        literalToolTip(QStringLiteral("Turn off the ") + state->app.name + QStringLiteral(" skin")));
    iconButtons_[0]->setVisible(!state->request);
    iconButtons_[1]->setVisible(!state->request && state->status && state->status->cwd);
    iconButtons_[2]->setVisible(!state->request);
    // A prompt coming or going fades its row of buttons in; the first row shows at once.
    const bool asking = state->request.has_value();
    if (shownAsking_ && *shownAsking_ != asking) {
        buttonsFade_.jumpTo(0);
        buttonsFade_.animateTo(1, panelSpring(settings_));
        if (buttonsFade_.isMoving()) ticker_.start();
    }
    shownAsking_ = asking;
    showButtonsFade();

    const QList<ClaudePlanUsage::Window> windows =
        R::planUsage(state->source, settings_.claudeUsageEnabled(), usage_.usage(), state->status);
    const auto plan = empty ? std::nullopt : R::planBar(state->source, windows, state->accent, now);
    const auto context = empty ? std::nullopt : R::contextBar(state->status, state->accent);
    // A bar coming back shows its share at once: it is set while still hidden.
    if (plan) planBar_->setBar(plan->label, plan->fraction, plan->value, plan->tint, plan->detail);
    planBar_->setVisible(plan.has_value());
    if (context) contextBar_->setBar(context->label, context->fraction, context->value, context->tint, context->detail);
    contextBar_->setVisible(context.has_value());

    // A new headline (another verb or object, a new prompt) cross-fades the left column from the
    // texts drawn before it; the first one, and the empty state, show at once.
    const QString key = R::headlineKey(state->status, state->request);
    std::optional<LeftColumn> column;
    if (!empty) {
        column = LeftColumn{R::projectLine(state->app.name, state->status, state->request),
                            R::headline(state->status, state->request, now),
                            state->request ? fitPrompt(*state->request)
                                           : R::subline(state->status, state->request, now, QDir::homePath()),
                            state->request};
    }
    if (headlineKey_ && *headlineKey_ != key && shownColumn_ && column) {
        fadingColumn_ = shownColumn_;
        headlineFade_.jumpTo(0);
        headlineFade_.animateTo(1, panelSpring(settings_));
        if (headlineFade_.isMoving()) {
            ticker_.start();
        } else {
            fadingColumn_.reset();
        }
    } else if (!column) {
        fadingColumn_.reset();
        headlineFade_.jumpTo(1);
    }
    headlineKey_ = key;
    shownColumn_ = column;
    glyph_->show();
    place();
    update();
}

void AgentExpandedView::resizeEvent(QResizeEvent*)
{
    place();
    // Laid out at the size the island heads for: with the growth it now gives a prompt.
    laidOutGrowth_ = actions_.promptGrowth ? actions_.promptGrowth() : 0;
    if (shownColumn_ && shownColumn_->request) {
        if (const auto request = actions_.request(); request && request->id == shownColumn_->request->id)
            shownColumn_->subline = fitPrompt(*request);
    }
}

void AgentExpandedView::place()
{
    field_->setGeometry(rect());
    field_->lower();
    const auto state = panelState(actions_);
    const bool empty = !state || R::isEmpty(state->status, state->request.has_value());
    const double rightX = width() - usageWidth;
    if (empty) {
        glyph_->move(0, 0);
    } else {
        glyph_->move(0, 1);
    }
    // The right column: title, then the bars.
    double y = 16 + 10;
    for (BudgetBar* bar : {planBar_, contextBar_}) {
        if (!bar->isVisible()) continue;
        bar->setGeometry(int(rightX), int(y), int(usageWidth), 19);
        y += 19 + 10;
    }
    // The actions along the bottom of the left column (or under the hint in the empty state).
    const int buttonY = empty ? 58 : height() - 22;
    int x = empty ? 42 : 0;
    if (deny_->isVisible()) {
        deny_->setGeometry(x, buttonY, deny_->sizeHint().width(), 22);
        x += deny_->width() + 8;
        allow_->setGeometry(x, buttonY, allow_->sizeHint().width(), 22);
    }
    for (AgentButton* button : iconButtons_) {
        if (!button->isVisible()) continue;
        button->setGeometry(x, buttonY + (empty ? 0 : 2), 24, 20);
        x += 24 + 6;
    }
}

void AgentExpandedView::paintLeftColumn(QPainter& painter, const LeftColumn& column, double leftWidth) const
{
    // Project line beside the glyph.
    const QFont projectFont = IslandLabel::font(11.5, QFont::DemiBold);
    painter.setFont(projectFont);
    painter.setPen(IslandTheme::white(0.55));
    painter.drawText(QRectF(23, 0, leftWidth - 23, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(projectFont).elidedText(column.project, Qt::ElideMiddle, leftWidth - 23));

    // The headline: its runs on one line, cut at the end as a whole.
    const QFont headlineFont = IslandLabel::font(15, QFont::DemiBold);
    painter.setFont(headlineFont);
    const QFontMetricsF headlineMetrics(headlineFont);
    double x = 0;
    const double headlineY = kHeadlineY;
    for (const R::Run& run : column.headline) {
        const double room = leftWidth - x;
        if (room <= 4) break;
        const QString shown = headlineMetrics.elidedText(run.text, Qt::ElideRight, room);
        painter.setPen(run.color);
        painter.drawText(QRectF(x, headlineY, room, 22), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += headlineMetrics.horizontalAdvance(shown);
        if (shown != run.text) break;
    }
    if (column.request) {
        // What is asked for wraps down to the buttons, fitted to the card by fitPrompt().
        painter.setFont(promptFont());
        painter.setPen(IslandTheme::white(0.5));
        const QRectF room = promptRoom();
        painter.save();
        painter.setClipRect(room);
        painter.drawText(room, kPromptFlags, drawnPrompt(column.subline.value_or(QString())));
        painter.restore();
    } else if (const auto& sub = column.subline) {
        const QFont subFont = IslandLabel::font(12, QFont::Medium);
        painter.setFont(subFont);
        painter.setPen(IslandTheme::white(0.5));
        painter.drawText(QRectF(0, headlineY + 25, leftWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(subFont).elidedText(*sub, Qt::ElideMiddle, leftWidth));
    }
}

void AgentExpandedView::paintEvent(QPaintEvent*)
{
    const auto state = panelState(actions_);
    if (!state) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QDateTime now = scheduler_.clock().wallNow();

    if (R::isEmpty(state->status, state->request.has_value())) {
        const double x = 42;
        painter.setFont(IslandLabel::font(15, QFont::DemiBold));
        painter.setPen(IslandTheme::primary());
        painter.drawText(QRectF(x, 0, width() - x, 20), Qt::AlignLeft | Qt::AlignVCenter, state->app.name);
        painter.setFont(IslandLabel::font(12, QFont::Normal));
        painter.setPen(IslandTheme::secondaryText());
        painter.drawText(QRectF(x, 23, width() - x, 32), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         R::emptyHint(state->source));
        return;
    }

    const double leftWidth = width() - usageWidth - kColumnGap;
    const LeftColumn column{R::projectLine(state->app.name, state->status, state->request),
                            R::headline(state->status, state->request, now),
                            R::subline(state->status, state->request, now, QDir::homePath()), state->request};
    const double fade = std::clamp(headlineFade_.value(), 0.0, 1.0);
    if (fadingColumn_ && fade < 1) {
        painter.setOpacity(1 - fade);
        paintLeftColumn(painter, *fadingColumn_, leftWidth);
    }
    painter.setOpacity(fadingColumn_ ? fade : 1.0);
    paintLeftColumn(painter, column, leftWidth);
    painter.setOpacity(1);
    if (state->request && permissions_.pending().size() >= 2) {
        painter.setFont(IslandLabel::font(11, QFont::Medium));
        painter.setPen(IslandTheme::white(0.45));
        const double after = allow_->geometry().right() + 10;
        painter.drawText(QRectF(after, allow_->y(), leftWidth - after, allow_->height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("+%1 more").arg(permissions_.pending().size() - 1));
    }

    // The usage column.
    const double rightX = width() - usageWidth;
    const QFont titleFont = IslandLabel::font(12, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(IslandTheme::white(0.75));
    const QString title = state->status && state->status->model ? *state->status->model : state->app.name;
    painter.drawText(QRectF(rightX, 0, usageWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, usageWidth));
    const QList<ClaudePlanUsage::Window> windows =
        R::planUsage(state->source, settings_.claudeUsageEnabled(), usage_.usage(), state->status);
    const auto hint = R::usageHint(state->source, settings_.claudeUsageEnabled(), usage_.usage(), usage_.lastError());
    const auto detail = R::detailLine(state->source, state->status, windows, hint);
    const double shown = std::clamp(hover_.value(), 0.0, 1.0);
    if (shown > 0.001 && detail) {
        double y = 26;
        for (const BudgetBar* bar : {planBar_, contextBar_}) {
            if (bar->isVisible()) y += 29;
        }
        painter.setFont(IslandLabel::font(10.5, QFont::Medium));
        painter.setPen(IslandTheme::white(0.45 * shown));
        painter.drawText(QRectF(rightX, y, usageWidth, height() - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         *detail);
    }
}
