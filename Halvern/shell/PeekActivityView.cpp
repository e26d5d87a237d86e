#include "shell/PeekActivityView.h"

#include "core/AppModel.h"
#include "shell/ActivityGlyph.h"
#include "shell/CompactFlanks.h"
#include "shell/IslandLabel.h"
#include "shell/IslandTheme.h"
#include "shell/ProgressCapsule.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using island::IslandActivity;

namespace {

// The desktop's dark-mode system colours of a calendar glyph.

constexpr double kHudFontSize = 12;
constexpr QSize kHudBar{82, 5};

constexpr double kGlyphSize = 32;
constexpr double kCardSpacing = 12;
constexpr double kTitleSize = 14;
constexpr double kSubtitleSize = 11;
constexpr double kTitleGap = 3;
constexpr double kLevelWidth = 118;
constexpr double kLevelGap = 7;

bool showsLevelBar(IslandActivity activity)
{
    return activity == IslandActivity::volume || activity == IslandActivity::brightness;
}

double clampedLevel(const TransientActivity& activity) { return std::clamp(activity.value.value_or(0), 0.0, 1.0); }

// The text right of the notch when no bar shows: the level, else the subtitle, else the title.
QString hudValueText(const TransientActivity& activity)
{
    if (activity.value) return percentText(activity.value);
    return activity.subtitle.isEmpty() ? activity.title : activity.subtitle;
}

// A peek beside the notch: the symbol and name on the left, the level on the right.
class HudPeek final : public QWidget {
public:
    HudPeek(AppModel& model, const TransientActivity& activity, QWidget* parent)
        : QWidget(parent)
    {
        name_ = new IslandLabel(activity.symbol, PeekActivityView::hudLabel(activity.kind),
                                {kHudFontSize, QFont::Medium, IslandTheme::primary()});
        QWidget* right = nullptr;
        if (showsLevelBar(activity.kind)) {
            bar_ = new ProgressCapsule(clampedLevel(activity), IslandTheme::primary());
            bar_->setFixedSize(kHudBar);
            right = bar_;
        } else {
            value_ =
                new IslandLabel({}, hudValueText(activity), {kHudFontSize, QFont::DemiBold, IslandTheme::primary()});
            right = value_;
        }
        flanks_ = new CompactFlanks(model, FlankKey::hud(activity.kind), model.compactNotchWidth(), name_, right, this);
    }

    void setActivity(const TransientActivity& activity)
    {
        name_->setSymbol(activity.symbol);
        if (bar_ && bar_->value() != clampedLevel(activity)) bar_->setValue(clampedLevel(activity));
        if (value_) value_->setText(hudValueText(activity));
    }

protected:
    void resizeEvent(QResizeEvent*) override { flanks_->setGeometry(rect()); }

private:
    CompactFlanks* flanks_;
    IslandLabel* name_;
    ProgressCapsule* bar_ = nullptr;
    IslandLabel* value_ = nullptr;
};

// A card: the activity's glyph, its title over its subtitle, and its level at the right.
class PeekCard final : public QWidget {
public:
    PeekCard(std::optional<TransientActivity> activity, QWidget* parent)
        : QWidget(parent)
        , activity_(std::move(activity))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setActivity(std::optional<TransientActivity> activity)
    {
        if (activity == activity_) return;
        activity_ = std::move(activity);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        const double midY = area.center().y();

        const QString symbol = activity_ ? activity_->symbol : QStringLiteral("sparkles");
        const QList<QColor> colors = PeekActivityView::glyphColors(activity_);
        ActivityGlyph::paint(painter, QRectF(area.left(), midY - kGlyphSize / 2, kGlyphSize, kGlyphSize), symbol,
                             colors);

        double textRight = area.right();
        if (activity_ && activity_->value) {
            const QFont font = IslandLabel::font(11, QFont::DemiBold);
            const double textHeight = QFontMetricsF(font).height();
            const double top = midY - (textHeight + kLevelGap + ProgressCapsule::height) / 2;
            const QRectF column(area.right() - kLevelWidth, top, kLevelWidth, textHeight);
            painter.setFont(font);
            painter.setPen(IslandTheme::white(0.72));
            painter.drawText(column, Qt::AlignRight | Qt::AlignVCenter, percentText(activity_->value));
            ProgressCapsule::paint(
                painter, QRectF(column.left(), column.bottom() + kLevelGap, kLevelWidth, ProgressCapsule::height),
                *activity_->value, colors.last());
            textRight = column.left() - kCardSpacing;
        }

        const QFont titleFont = IslandLabel::font(kTitleSize, QFont::DemiBold);
        const QFont subtitleFont = IslandLabel::font(kSubtitleSize, QFont::Medium);
        const QFontMetricsF titleMetrics(titleFont), subtitleMetrics(subtitleFont);
        const double left = area.left() + kGlyphSize + kCardSpacing;
        const double width = std::max(0.0, textRight - left);
        const double top = midY - (titleMetrics.height() + kTitleGap + subtitleMetrics.height()) / 2;
        const QString title = activity_ ? activity_->title : QStringLiteral("Lumeva");
        const QString subtitle = activity_ ? activity_->subtitle : QStringLiteral("Ready");

        painter.setFont(titleFont);
        painter.setPen(IslandTheme::primary());
        painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title, Qt::ElideRight, width));
        painter.setFont(subtitleFont);
        painter.setPen(IslandTheme::secondaryText());
        painter.drawText(QRectF(left, top + titleMetrics.height() + kTitleGap, width, subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width));
    }

private:
    std::optional<TransientActivity> activity_;
};

}  // namespace

PeekActivityView::PeekActivityView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    connect(&model_, &AppModel::transientActivityChanged, this, &PeekActivityView::follow);
    shown_ = model_.transientActivity();
    rebuild();
}

QString PeekActivityView::hudLabel(IslandActivity activity)
{
    switch (activity) {
    case IslandActivity::volume: return QStringLiteral("Sound");
    case IslandActivity::brightness: return QStringLiteral("Brightness");
    case IslandActivity::battery: return QStringLiteral("Battery");
    default: return {};
    }
}

QList<QColor> PeekActivityView::glyphColors(const std::optional<TransientActivity>& shown)
{
    if (shown && shown->kind == IslandActivity::calendar) return {IslandTheme::systemRed(), IslandTheme::systemPink()};
    return {IslandTheme::accentBlue(), IslandTheme::accent()};
}

void PeekActivityView::follow()
{
    const std::optional<TransientActivity>& next = model_.transientActivity();
    if (!next || next == shown_) return;  // a cleared transient keeps the last one on show
    const bool sameLayout = shown_ && shown_->kind == next->kind;
    shown_ = next;
    if (!sameLayout) {
        rebuild();
    } else if (auto* hud = dynamic_cast<HudPeek*>(body_)) {
        hud->setActivity(*shown_);
    } else if (auto* card = dynamic_cast<PeekCard*>(body_)) {
        card->setActivity(shown_);
    }
}

void PeekActivityView::rebuild()
{
    delete body_;
    if (shown_ && island::usesNotchHUD(shown_->kind)) {
        body_ = new HudPeek(model_, *shown_, this);
    } else {
        body_ = new PeekCard(shown_, this);
    }
    body_->setGeometry(rect());
    body_->show();
}

void PeekActivityView::resizeEvent(QResizeEvent*) { body_->setGeometry(rect()); }
