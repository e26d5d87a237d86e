#include "shell/island/CompactIslandViews.h"

#include "core/AppModel.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "sensing/SystemTelemetryService.h"
#include "shell/kit/ArtworkView.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/kit/OwnGround.h"
#include "shell/kit/EqualiserBars.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kLeadingArtwork = 27;
constexpr double kDot = 6;
constexpr double kSymbolBox = 16;
constexpr double kCountdownWidth = 48;
constexpr double kChargeBox = 12;

}  // namespace

CompactIslandView::CompactIslandView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , artwork_(new ArtworkView(model.services().media().state().artwork, kLeadingArtwork, this))
    , bars_(new EqualiserBars(model.scheduler(), true, this))
{
    // The compact island is never glass: what moves here may paint the body as its ground.
    OwnGround::markSolidBody(*this);
    connect(&model.services().media(), &MediaRemoteService::stateChanged, this, &CompactIslandView::refresh);
    connect(&model.services().focusTimer(), &FocusTimerService::isRunningChanged, this, &CompactIslandView::refresh);
    connect(&model.services().focusTimer(), &FocusTimerService::remainingChanged, this, qOverload<>(&QWidget::update));
    connect(&model.services().systemTelemetry(), &SystemTelemetryService::batteryChanged, this,
            qOverload<>(&QWidget::update));
    refresh();
}

RestingState CompactIslandView::state() const
{
    return {model_.services().media().state().isPlaying(), model_.services().focusTimer().isRunning(),
            model_.services().systemTelemetry().battery().isCharging};
}

void CompactIslandView::refresh()
{
    const RestingState s = state();
    artwork_->setImage(model_.services().media().state().artwork);
    artwork_->setVisible(restingLeading(s) == RestingLeading::artwork);
    bars_->setVisible(restingTrailing(s) == RestingTrailing::waveform);
    resizeEvent(nullptr);
    update();
}

void CompactIslandView::resizeEvent(QResizeEvent*)
{
    const QRectF row = rect();
    const QSize art = artwork_->sizeHint();
    artwork_->setGeometry(
        QRectF(row.left(), row.center().y() - art.height() / 2.0, art.width(), art.height()).toRect());
    const QSize bars = bars_->sizeHint();
    bars_->setGeometry(
        QRectF(row.right() - bars.width(), row.center().y() - bars.height() / 2.0, bars.width(), bars.height())
            .toRect());
}

void CompactIslandView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RestingState s = state();
    const QRectF row = rect();
    const double midY = row.center().y();

    switch (restingLeading(s)) {
    case RestingLeading::artwork: break;  // a child widget
    case RestingLeading::timerSymbol:
        SymbolIcon::paint(painter, u"timer", QRectF(row.left(), midY - kSymbolBox / 2, kSymbolBox, kSymbolBox), 12,
                          IslandTheme::accent());
        break;
    case RestingLeading::batteryDot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.charging ? IslandTheme::charging() : IslandTheme::white(0.18));
        painter.drawEllipse(QRectF(row.left(), midY - kDot / 2, kDot, kDot));
        break;
    }

    switch (restingTrailing(s)) {
    case RestingTrailing::waveform: break;  // a child widget
    case RestingTrailing::countdown: {
        painter.setFont(IslandLabel::font(11, QFont::Medium));
        painter.setPen(IslandTheme::white(0.76));
        const QRectF box(row.right() - kCountdownWidth, row.top(), kCountdownWidth, row.height());
        IslandLabel::drawFixedDigits(painter, box, Qt::AlignRight | Qt::AlignVCenter,
                                     model_.services().focusTimer().formattedRemaining());
        break;
    }
    case RestingTrailing::chargeSymbol: {
        const QRectF box(row.right() - kChargeBox, midY - kChargeBox / 2, kChargeBox, kChargeBox);
        if (s.charging) {
            SymbolIcon::paint(painter, u"bolt.fill", box, 9, IslandTheme::charging());
        } else {
            SymbolIcon::paint(painter, u"chevron.down", box, 9, IslandTheme::white(0.32));
        }
        break;
    }
    }
}

PullHandle::PullHandle(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PullHandle::sizeHint() const { return QSize(static_cast<int>(width), static_cast<int>(height + bottomPadding)); }

void PullHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::white(0.24));
    painter.drawRoundedRect(QRectF(0, 0, width, height), height / 2, height / 2);
}

HoverIslandView::HoverIslandView(AppModel& model, QWidget* parent)
    : CompactIslandView(model, parent)
    , handle_(new PullHandle(this))
{
}

void HoverIslandView::resizeEvent(QResizeEvent* event)
{
    CompactIslandView::resizeEvent(event);
    const QSize size = handle_->sizeHint();
    handle_->setGeometry((width() - size.width()) / 2, height() - size.height(), size.width(), size.height());
}
