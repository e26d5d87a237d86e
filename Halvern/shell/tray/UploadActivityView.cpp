#include "shell/tray/UploadActivityView.h"

#include "shell/kit/CardButton.h"
#include "shell/kit/CardHeading.h"
#include "shell/tray/UploadRules.h"
#include "shell/kit/DriveMark.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/tray/QRCodeImage.h"
#include "shell/kit/SymbolIcon.h"
#include "tray/DriveSignIn.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBottom = 14;
constexpr double kMarkFrame = 28;
constexpr double kMarkSymbolSize = 20;
constexpr double kDriveMarkSize = 22;
constexpr double kHeaderSpacing = 12;
constexpr double kSpinnerSide = 16;
constexpr double kSpinnerTurnsPerSecond = 1.1;
constexpr double kRowSpacing = 10;
constexpr double kButtonSpacing = 8;
constexpr double kProgressHeight = 5;
constexpr double kPercentSize = 11;
constexpr double kQRSpacing = 16;
constexpr double kScanTitleSize = 13;
constexpr double kScanSpacing = 3;
constexpr double kCapsuleInset = 11;
constexpr double kCapsuleMark = 13;
constexpr double kCapsuleSpacing = 7;
constexpr double kLinkSize = 11;

}  // namespace

UploadActivityView::UploadActivityView(CloudShareService& service, Scheduler& scheduler, UploadActions actions,
                                       QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , actions_(std::move(actions))
    , qr_(new QRCodeImage(qrSide, std::nullopt, this))
    , spinner_(std::make_unique<FrameTicker>(scheduler, [this](double seconds) {
        turn_ = std::fmod(turn_ + seconds * kSpinnerTurnsPerSecond, 1.0);
        update();
        return look_.spinner;
    }))
{
    copy_ = new CardButton(QStringLiteral("doc.on.doc"), {}, CardButton::borderedFill(), IslandTheme::primary(), this);
    copy_->setToolTip(islandText("Copy again"));
    copy_->setAccessibleName(islandText("Copy again"));
    connect(copy_, &CardButton::clicked, this, [this] { service_.copyLink(); });
    connect(&service_, &CloudShareService::phaseChanged, this, &UploadActivityView::follow);
    connect(&service_, &CloudShareService::isConnectedChanged, this, &UploadActivityView::follow);
    if (service_.phase().kind == CloudShareService::Phase::Kind::idle) service_.refreshConnection();
    follow();
}

UploadActivityView::~UploadActivityView() = default;

bool UploadActivityView::isSpinning() const { return spinner_->isTicking(); }

void UploadActivityView::follow()
{
    phase_ = service_.phase();
    const UploadPanelLook look =
        uploadPanelLook(phase_, service_.isConnected(), service_.clientConfigured(), service_.progressText());
    const bool sameButtons = look.buttons == look_.buttons && !buttons_.isEmpty();
    look_ = look;
    setAccessibleName(look_.title);
    setAccessibleDescription(look_.subtitle);

    if (!sameButtons) {
        CardButtonRow::retire(buttons_);
        for (const UploadPanelLook::Button& each : look_.buttons) {
            const UploadPanelLook::Action action = each.action;
            CardButtonRow::add(buttons_, each.title, each.tint, this, [this, action] { trigger(action); });
        }
    }
    const bool completed = phase_.kind == CloudShareService::Phase::Kind::completed;
    if (completed && qrLink_ != phase_.text) {
        qrLink_ = phase_.text;
        qr_->setImage(QRCodeImage::render(qrLink_));
    }
    qr_->setVisible(completed);
    copy_->setVisible(completed);
    spin();
    place();
    update();
}

void UploadActivityView::spin()
{
    if (look_.spinner && isVisible()) {
        spinner_->start();
    } else {
        spinner_->stop();
    }
}

void UploadActivityView::showEvent(QShowEvent*) { spin(); }
void UploadActivityView::hideEvent(QHideEvent*) { spinner_->stop(); }

void UploadActivityView::trigger(UploadPanelLook::Action action)
{
    switch (action) {
    case UploadPanelLook::Action::done:
        service_.reset();
        if (actions_.close) actions_.close();
        return;
    case UploadPanelLook::Action::tryAgain: service_.share(service_.lastURLs()); return;
    case UploadPanelLook::Action::connect: service_.connect(); return;
    case UploadPanelLook::Action::cancel: service_.cancel(); return;
    }
}

QRectF UploadActivityView::bottomRow() const
{
    return QRectF(0, height() - kBottom - CardButton::height, width(), CardButton::height);
}

QRectF UploadActivityView::capsule() const
{
    const double right = copy_->isVisible() ? copy_->geometry().left() - kRowSpacing : width();
    const QRectF row = bottomRow();
    return QRectF(0, row.center().y() - linkCapsuleHeight / 2, std::max(0.0, right), linkCapsuleHeight);
}

void UploadActivityView::resizeEvent(QResizeEvent*) { place(); }

void UploadActivityView::place()
{
    const QRectF row = bottomRow();
    const double right = CardButtonRow::placeFromRight(
        buttons_, width(), row.center().y(),
        phase_.kind == CloudShareService::Phase::Kind::completed ? kRowSpacing : kButtonSpacing);
    if (copy_->isVisible()) {
        const QSize size = copy_->sizeHint();
        copy_->setGeometry(
            QRectF(right - size.width(), row.center().y() - size.height() / 2.0, size.width(), size.height()).toRect());
    }
    // The QR code sits in the room between the header and the bottom row.
    const double headerBottom = CardHeading::height();
    const double room = row.top() - headerBottom;
    qr_->setGeometry(QRectF(0, headerBottom + std::max(12.0, (room - qrSide) / 2), qrSide, qrSide).toRect());
}

void UploadActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // The header: the mark beside the title over the explanation, the spinner at the far end.
    const double headerHeight = CardHeading::height();
    const QRectF markFrame(0, 0, kMarkFrame, headerHeight);
    switch (look_.mark) {
    case UploadPanelLook::Mark::completed: {
        // A white check on a green disc.
        const double disc = kMarkSymbolSize * 1.05;
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::systemGreen());
        painter.drawEllipse(QRectF(markFrame.center().x() - disc / 2, markFrame.center().y() - disc / 2, disc, disc));
        SymbolIcon::paint(painter, u"checkmark", markFrame, kMarkSymbolSize * 0.55, IslandTheme::primary(),
                          QFont::Bold);
        break;
    }
    case UploadPanelLook::Mark::failed:
        SymbolIcon::paint(painter, u"exclamationmark", markFrame, kMarkSymbolSize, IslandTheme::systemRed(),
                          QFont::DemiBold);
        break;
    case UploadPanelLook::Mark::drive: {
        const QSizeF box = DriveMark::box(kDriveMarkSize);
        DriveMark::paint(painter, QRectF(markFrame.center().x() - box.width() / 2,
                                         markFrame.center().y() - box.height() / 2, box.width(), box.height()));
        break;
    }
    }
    CardHeading::paint(painter, kMarkFrame + kHeaderSpacing,
                       look_.spinner ? width() - kSpinnerSide - kHeaderSpacing : width(), look_.title, look_.subtitle);
    if (look_.spinner) {
        // The small indeterminate spinner: a faint track and an arc going round.
        const QRectF ring(width() - kSpinnerSide + 1, headerHeight / 2 - kSpinnerSide / 2 + 1, kSpinnerSide - 2,
                          kSpinnerSide - 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(IslandTheme::white(0.18), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(IslandTheme::white(0.85), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, static_cast<int>(std::lround((90 - turn_ * 360) * 16)), -100 * 16);
    }

    const QRectF row = bottomRow();
    switch (phase_.kind) {
    case CloudShareService::Phase::Kind::uploading: {
        // The bar, then the percentage in fixed digit cells.
        const QFont percentFont = IslandLabel::font(kPercentSize, QFont::DemiBold);
        const QString percent = uploadPercentText(phase_.fraction);
        const double percentWidth = IslandLabel::fixedDigitsWidth(percentFont, QStringLiteral("100%")) + 1;
        const QRectF bar(0, row.center().y() - kProgressHeight / 2, std::max(0.0, width() - percentWidth - kRowSpacing),
                         kProgressHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::white(0.14));
        painter.drawRoundedRect(bar, kProgressHeight / 2, kProgressHeight / 2);
        const double filled = std::clamp(phase_.fraction, 0.0, 1.0) * bar.width();
        if (filled > 0) {
            painter.setBrush(IslandTheme::accentBlue());
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), std::max(filled, kProgressHeight), bar.height()),
                                    kProgressHeight / 2, kProgressHeight / 2);
        }
        painter.setFont(percentFont);
        painter.setPen(IslandTheme::accentBlue());
        IslandLabel::drawFixedDigits(painter, QRectF(width() - percentWidth, row.top(), percentWidth, row.height()),
                                     Qt::AlignRight | Qt::AlignVCenter, percent);
        break;
    }
    case CloudShareService::Phase::Kind::completed: {
        // Scan instructions beside the QR code.
        const QRectF code = qr_->geometry();
        const QFont scanFont = IslandLabel::font(kScanTitleSize, QFont::DemiBold);
        const QFontMetricsF scan(scanFont);
        const QFont subtitleFont = CardHeading::subtitleFont();
        const QFontMetricsF subtitle(subtitleFont);
        const double scanHeight = scan.height() + kScanSpacing + subtitle.height();
        const double scanLeft = code.right() + kQRSpacing;
        const double scanWidth = std::max(0.0, width() - scanLeft);
        const double scanTop = code.center().y() - scanHeight / 2;
        painter.setFont(scanFont);
        painter.setPen(IslandTheme::primary());
        painter.drawText(QRectF(scanLeft, scanTop, scanWidth, scan.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         scan.elidedText(QStringLiteral("Scan on your phone"), Qt::ElideRight, scanWidth));
        painter.setFont(subtitleFont);
        painter.setPen(IslandTheme::secondaryText());
        painter.drawText(
            QRectF(scanLeft, scanTop + scan.height() + kScanSpacing, scanWidth, subtitle.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subtitle.elidedText(QStringLiteral("Opens the link directly. No typing."), Qt::ElideRight, scanWidth));

        // The link capsule: the Drive mark and the link's short form, elided in the middle.
        const QRectF plate = capsule();
        QPainterPath shape;
        shape.addRoundedRect(plate, plate.height() / 2, plate.height() / 2);
        painter.fillPath(shape, IslandTheme::white(0.07));
        const QSizeF markBox = DriveMark::box(kCapsuleMark);
        DriveMark::paint(painter, QRectF(plate.left() + kCapsuleInset, plate.center().y() - markBox.height() / 2,
                                         markBox.width(), markBox.height()));
        const QFont linkFont = IslandLabel::font(kLinkSize, QFont::Medium);
        const QFontMetricsF link(linkFont);
        const double linkLeft = plate.left() + kCapsuleInset + kCapsuleMark + kCapsuleSpacing;
        const double linkWidth = std::max(0.0, plate.right() - kCapsuleInset - linkLeft);
        painter.setFont(linkFont);
        painter.setPen(IslandTheme::accentBlue());
        painter.drawText(QRectF(linkLeft, plate.top(), linkWidth, plate.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         link.elidedText(drive::linkDisplayForm(phase_.text).simplified(), Qt::ElideMiddle, linkWidth));
        break;
    }
    default: break;
    }
}
