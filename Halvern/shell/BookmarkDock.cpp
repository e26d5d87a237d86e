#include "shell/BookmarkDock.h"

#include "foundation/Haptics.h"
#include "shell/IslandLabel.h"
#include "shell/IslandTheme.h"
#include "shell/SymbolIcon.h"
#include "skins/BrowserController.h"
#include "skins/FaviconProvider.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRestPadding = 7;
constexpr double kHoverPadding = 10;
constexpr double kTextGap = 7;
constexpr double kEndPadding = 1;

QFont titleFont() { return IslandLabel::font(10, QFont::DemiBold); }
QFont hostFont() { return IslandLabel::font(10, QFont::Medium); }

}  // namespace

BookmarkDock::BookmarkDock(FaviconProvider& favicons, QWidget* parent)
    : QWidget(parent)
    , favicons_(favicons)
    , tint_(IslandTheme::accent())
{
    setFixedHeight(static_cast<int>(kHeight));
    setMouseTracking(true);
    connect(&favicons_, &FaviconProvider::versionChanged, this, qOverload<>(&QWidget::update));
}

void BookmarkDock::setItems(const QList<Bookmark>& items)
{
    if (items == items_) return;
    items_ = items;
    hovered_.reset();
    offset_ = 0;
    updateGeometry();
    update();
}

void BookmarkDock::setTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

double BookmarkDock::chipWidth(bool hovered, double textWidth)
{
    if (!hovered) return kIconSide + 2 * kRestPadding;
    return kIconSide + kTextGap + textWidth + 2 * kHoverPadding;
}

double BookmarkDock::textWidth(const Bookmark& bookmark) const
{
    const double title = QFontMetricsF(titleFont()).horizontalAdvance(bookmark.title);
    const std::optional<QString> host = BrowserController::displayHost(bookmark.url);
    const double hostWidth = host ? QFontMetricsF(hostFont()).horizontalAdvance(*host) : 0;
    return std::ceil(std::max(title, hostWidth));
}

QList<QRectF> BookmarkDock::chipFrames() const
{
    QList<QRectF> frames;
    double x = kEndPadding - offset_;
    const double y = (height() - kChipHeight) / 2;
    for (int i = 0; i < items_.size(); ++i) {
        const bool hovered = hovered_ == i;
        const double w = chipWidth(hovered, hovered ? textWidth(items_[i]) : 0);
        frames.append(QRectF(x, y, w, kChipHeight));
        x += w + kChipGap;
    }
    return frames;
}

double BookmarkDock::contentWidth() const
{
    const QList<QRectF> frames = chipFrames();
    return frames.isEmpty() ? 0 : frames.back().right() + offset_ + kEndPadding;
}

QSize BookmarkDock::sizeHint() const
{
    return {static_cast<int>(std::ceil(contentWidth())), static_cast<int>(kHeight)};
}

std::optional<int> BookmarkDock::chipAt(const QPointF& point) const
{
    const QList<QRectF> frames = chipFrames();
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(point)) return i;
    }
    return std::nullopt;
}

void BookmarkDock::setHovered(std::optional<int> index)
{
    if (index == hovered_) return;
    if (index) Haptics::detent();
    hovered_ = index;
    update();
}

void BookmarkDock::mouseMoveEvent(QMouseEvent* event) { setHovered(chipAt(event->position())); }

void BookmarkDock::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void BookmarkDock::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> chip = chipAt(event->position());
    if (!chip || event->button() != Qt::LeftButton) return;
    Haptics::tick();
    if (onOpen) onOpen(items_[*chip]);
}

void BookmarkDock::wheelEvent(QWheelEvent* event)
{
    const double most = std::max(0.0, contentWidth() - width());
    const QPointF pixels = event->pixelDelta();
    const double delta = !pixels.isNull() ? (std::abs(pixels.x()) >= std::abs(pixels.y()) ? pixels.x() : pixels.y())
                                          : event->angleDelta().y() / 120.0 * 40;
    const double next = std::clamp(offset_ - delta, 0.0, most);
    if (next == offset_) {
        event->ignore();
        return;
    }
    offset_ = next;
    event->accept();
    update();
}

void BookmarkDock::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        const QList<QRectF> frames = chipFrames();
        for (int i = 0; i < frames.size(); ++i) {
            const QRectF& chip = frames[i];
            if (chip.right() < 0 || chip.left() > width()) continue;
            const bool hovered = hovered_ == i;
            painter.setPen(Qt::NoPen);
            painter.setBrush(IslandTheme::white(hovered ? 0.12 : 0.06));
            painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);

            const Bookmark& bookmark = items_[i];
            const std::optional<QString> host = BrowserController::displayHost(bookmark.url);
            const double padding = hovered ? kHoverPadding : kRestPadding;
            const QRectF icon(chip.left() + padding, chip.center().y() - kIconSide / 2, kIconSide, kIconSide);
            if (const std::optional<QImage> favicon = favicons_.icon(host)) {
                QPainterPath round;
                round.addRoundedRect(icon, 4, 4);
                painter.save();
                painter.setClipPath(round);
                painter.drawImage(icon, *favicon);
                painter.restore();
            } else {
                SymbolIcon::paint(painter, u"globe", icon, 11, IslandTheme::white(0.5), QFont::DemiBold);
            }
            if (!hovered) continue;
            const QFontMetricsF titleMetrics(titleFont());
            const QFontMetricsF hostMetrics(hostFont());
            const double textLeft = icon.right() + kTextGap;
            const double lines = titleMetrics.height() + (host ? hostMetrics.height() : 0);
            double y = chip.center().y() - lines / 2;
            painter.setFont(titleFont());
            painter.setPen(IslandTheme::primary());
            painter.drawText(QRectF(textLeft, y, chip.right() - kHoverPadding - textLeft, titleMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, bookmark.title);
            if (host) {
                y += titleMetrics.height();
                painter.setFont(hostFont());
                painter.setPen(QColor::fromRgbF(tint_.redF(), tint_.greenF(), tint_.blueF(), 0.9));
                painter.drawText(QRectF(textLeft, y, chip.right() - kHoverPadding - textLeft, hostMetrics.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, *host);
            }
        }
        // The trailing end fades out.
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(kFadeStart, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(rect(), fade);
    }
    QPainter(this).drawImage(0, 0, layer);
}
