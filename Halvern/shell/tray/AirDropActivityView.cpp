#include "shell/tray/AirDropActivityView.h"

#include "shell/kit/CardButton.h"
#include "shell/kit/CardHeading.h"
#include "shell/kit/FileIcon.h"
#include "shell/peek/HudVisuals.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kBottom = 14;
constexpr double kSymbolFrame = 28;
constexpr double kSymbolSize = 20;
constexpr double kHeaderSpacing = 12;
constexpr double kSpinnerSide = 18;
constexpr double kRowSpacing = 8;
constexpr double kIconSide = 24;
constexpr double kNameSize = 12;
constexpr double kCaptionSize = 11;
constexpr double kNameSpacing = 1;
constexpr double kWaitingSize = 11;

// What the small spinner shows: a transfer under way.
TransientActivity sendingActivity()
{
    TransientActivity activity;
    activity.kind = island::IslandActivity::airdrop;
    activity.airDropPhase = SendPhase::sending;
    return activity;
}

}  // namespace

AirDropActivityView::AirDropActivityView(AirDropService& service, Scheduler& scheduler, AirDropActions actions,
                                         QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , actions_(std::move(actions))
    , spinner_(new AirDropCompactStatus(scheduler, sendingActivity(), this))
{
    connect(&service_, &AirDropService::phaseChanged, this, &AirDropActivityView::follow);
    connect(&service_, &AirDropService::filesChanged, this, &AirDropActivityView::follow);
    connect(&service_, &AirDropService::nearbyChanged, this, &AirDropActivityView::follow);
    follow();
}

QList<CardButton*> AirDropActivityView::buttons() const { return buttons_; }

void AirDropActivityView::follow()
{
    const AirDropSendState state{service_.isChoosing() ? service_.devices() : QList<NearbyDevice>(),
                                 service_.recipient(), service_.canSend()};
    const AirDropPanelLook look = airDropPanelLook(service_.phase(), service_.files(), state);
    const bool sameButtons = look.buttons == look_.buttons && !buttons_.isEmpty();
    look_ = look;
    files_ = service_.files();
    setAccessibleName(look_.title);
    setAccessibleDescription(look_.subtitle);

    if (!sameButtons) {
        CardButtonRow::retire(buttons_);
        for (const AirDropPanelLook::Button& each : look_.buttons) {
            const AirDropPanelLook::Action action = each.action;
            CardButtonRow::add(buttons_, each.title,
                               each.prominent ? IslandTheme::accent() : CardButton::borderedFill(), this,
                               [this, action, device = each.deviceId] { trigger(action, device); });
        }
    }
    spinner_->setVisible(look_.spinner);
    place();
    update();
}

void AirDropActivityView::trigger(AirDropPanelLook::Action action, const QString& deviceId)
{
    switch (action) {
    case AirDropPanelLook::Action::done:
        // Back to "Ready" with no files before the island closes, so a later opening starts afresh.
        service_.reset();
        if (actions_.close) actions_.close();
        return;
    case AirDropPanelLook::Action::reveal:
        if (actions_.reveal) actions_.reveal(service_.files());
        return;
    case AirDropPanelLook::Action::tryAgain: {
        const QList<QUrl> files = service_.files();
        if (!files.isEmpty()) service_.send(files);
        return;
    }
    case AirDropPanelLook::Action::sendTo: service_.sendTo(deviceId); return;
    }
}

void AirDropActivityView::resizeEvent(QResizeEvent*) { place(); }

void AirDropActivityView::place()
{
    const double rowCentre = height() - kBottom - CardButton::height / 2;
    CardButtonRow::placeFromRight(buttons_, width(), rowCentre, kRowSpacing);
    const double headerCentre = CardHeading::height() / 2;
    spinner_->setGeometry(
        QRectF(width() - kSpinnerSide, headerCentre - kSpinnerSide / 2, kSpinnerSide, kSpinnerSide).toRect());
}

void AirDropActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // The phase: its symbol beside the title over the explanation.
    SymbolIcon::paint(painter, look_.symbol, QRectF(0, 0, kSymbolFrame, CardHeading::height()), kSymbolSize,
                      look_.symbolColour, QFont::DemiBold);
    CardHeading::paint(painter, kSymbolFrame + kHeaderSpacing,
                       look_.spinner ? width() - kSpinnerSide - kHeaderSpacing : width(), look_.title, look_.subtitle);

    // The bottom row: the files on the left, the action area on the right.
    const double rowCentre = height() - kBottom - CardButton::height / 2;
    double actionsLeft = width();
    if (!buttons_.isEmpty()) {
        actionsLeft = buttons_.first()->geometry().left();
    } else if (!look_.waitingText.isEmpty()) {
        const QFont waitingFont = IslandLabel::font(kWaitingSize, QFont::Normal);
        const QFontMetricsF waiting(waitingFont);
        const double waitingWidth = std::min(waiting.horizontalAdvance(look_.waitingText) + 1, width() / 2.0);
        actionsLeft = width() - waitingWidth;
        painter.setFont(waitingFont);
        painter.setPen(IslandTheme::secondaryText());
        painter.drawText(QRectF(actionsLeft, rowCentre - waiting.height() / 2, waitingWidth, waiting.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         waiting.elidedText(look_.waitingText, Qt::ElideRight, waitingWidth));
    }
    double left = 0;
    if (!files_.isEmpty()) {
        FileIcon::paint(painter, files_.first().toLocalFile(),
                        QRectF(0, rowCentre - kIconSide / 2, kIconSide, kIconSide), IslandTheme::white(0.85));
        left = kIconSide + kRowSpacing;
    }
    const QFont nameFont = IslandLabel::font(kNameSize, QFont::Medium);
    const QFont captionFont = IslandLabel::font(kCaptionSize, QFont::Normal);
    const QFontMetricsF name(nameFont);
    const QFontMetricsF caption(captionFont);
    const QString more = airDropMoreFilesCaption(files_);
    const double namesHeight = name.height() + (more.isEmpty() ? 0 : kNameSpacing + caption.height());
    const double namesWidth = std::max(0.0, actionsLeft - kRowSpacing - left);
    const double namesTop = rowCentre - namesHeight / 2;
    painter.setFont(nameFont);
    painter.setPen(IslandTheme::primary());
    painter.drawText(QRectF(left, namesTop, namesWidth, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name.elidedText(airDropFileName(files_), Qt::ElideRight, namesWidth));
    if (!more.isEmpty()) {
        painter.setFont(captionFont);
        painter.setPen(IslandTheme::white(0.4));
        painter.drawText(QRectF(left, namesTop + name.height() + kNameSpacing, namesWidth, caption.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, caption.elidedText(more, Qt::ElideRight, namesWidth));
    }
}
