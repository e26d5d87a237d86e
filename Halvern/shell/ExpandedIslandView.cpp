#include "shell/ExpandedIslandView.h"

#include "core/AppModel.h"
#include "shell/IslandLabel.h"
#include "shell/IslandTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using island::IslandActivity;

namespace {

constexpr double kTitleSize = 15;

}  // namespace

ExpandedIslandView::ExpandedIslandView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , selected_(model.selectedActivity())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&model_, &AppModel::selectedActivityChanged, this, [this](IslandActivity activity) {
        if (activity == selected_) return;
        selected_ = activity;
        update();
    });
    connect(&model_, &AppModel::notchMetricsChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &AppModel::usesNotchAttachedShapeChanged, this, qOverload<>(&QWidget::update));
}

IslandActivity ExpandedIslandView::cardActivity(IslandActivity selected)
{
    switch (selected) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity:
    case IslandActivity::system: return IslandActivity::home;
    default: return selected;
    }
}

QString ExpandedIslandView::cardTitle(IslandActivity selected)
{
    switch (cardActivity(selected)) {
    case IslandActivity::media: return QStringLiteral("Now Playing");
    case IslandActivity::transcribe: return QStringLiteral("Dictation");
    case IslandActivity::airdrop: return QStringLiteral("AirDrop");
    case IslandActivity::fileDrop: return QStringLiteral("Drop Files");
    case IslandActivity::call: return QStringLiteral("Incoming Call");
    case IslandActivity::notification: return QStringLiteral("Messages");
    case IslandActivity::focus: return QStringLiteral("Focus");
    case IslandActivity::calendar: return QStringLiteral("Calendar");
    case IslandActivity::shelf: return QStringLiteral("Tray");
    case IslandActivity::skin: return QStringLiteral("App");
    case IslandActivity::meeting: return QStringLiteral("Meeting");
    case IslandActivity::upload: return QStringLiteral("Upload");
    default: return QStringLiteral("Home");
    }
}

double ExpandedIslandView::contentTopInset(IslandActivity selected, bool attached, double notchHeight)
{
    if (!attached) return 14;
    switch (selected) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity:
    case IslandActivity::call: return 20;
    default: return std::max(notchHeight, 20.0);
    }
}

void ExpandedIslandView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = IslandLabel::font(kTitleSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double top = contentTopInset(selected_, model_.usesNotchAttachedShape(), model_.physicalNotchHeight());
    const QRectF line(0, top, width(), metrics.height());
    painter.setFont(font);
    painter.setPen(IslandTheme::primary());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(title(), Qt::ElideRight, line.width()));
}
