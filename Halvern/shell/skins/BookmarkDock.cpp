#include "shell/skins/BookmarkDock.h"

#include "foundation/Haptics.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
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
// The texts slide in from this far towards the leading edge as they fade in.
constexpr double kTextSlide = 6;

QFont titleFont() { return IslandLabel::font(10, QFont::DemiBold); }
QFont hostFont() { return IslandLabel::font(10, QFont::Medium); }

}  // namespace

BookmarkDock::BookmarkDock(FaviconProvider& favicons, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , favicons_(favicons)
    , tint_(IslandTheme::accent())
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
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
    ticker_.stop();
    levels_.assign(items_.size(), SpringAnimator(0));
    offset_ = 0;
    updateGeometry();
    update();
}

void BookmarkDock::setTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

namespace {

double padding(double level) { return kRestPadding + (kHoverPadding - kRestPadding) * level; }

}  // namespace

double BookmarkDock::chipWidth(double level, double textWidth)
{
    level = std::max(0.0, level);  // a chip never narrows below its icon and padding
    return kIconSide + 2 * padding(level) + level * (kTextGap + textWidth);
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
        const double level = std::max(0.0, levels_[i].value());
        const double w = chipWidth(level, level > 0 ? textWidth(items_[i]) : 0);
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
    bool moving = false;
    for (int i = 0; i < int(levels_.size()); ++i) {
        levels_[i].animateTo(hovered_ == i ? 1 : 0, hoverSpring);
        moving = moving || levels_[i].isMoving();
    }
    if (moving) ticker_.start();
    update();
}

bool BookmarkDock::step(double seconds)
{
    bool moving = false;
    for (SpringAnimator& level : levels_) {
        level.step(seconds);
        moving = moving || level.isMoving();
    }
    update();
    return moving;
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
            // Past hovered the chip swings wider; below rest it stays at rest.
            const double level = std::max(0.0, levels_[i].value());
            const double shown = std::min(level, 1.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(IslandTheme::white(0.06 + 0.06 * shown));
            painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);

            const Bookmark& bookmark = items_[i];
            const std::optional<QString> host = BrowserController::displayHost(bookmark.url);
            const QRectF icon(chip.left() + padding(level), chip.center().y() - kIconSide / 2, kIconSide, kIconSide);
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
            if (shown < 0.01) continue;
            // The texts fade in, sliding from the leading edge, inside the widening chip; they are
            // laid out at their full width so they never reflow.
            const QFontMetricsF titleMetrics(titleFont());
            const QFontMetricsF hostMetrics(hostFont());
            const double textLeft = icon.right() + kTextGap - kTextSlide * (1 - shown);
            const double textSpan = textWidth(bookmark);
            const double lines = titleMetrics.height() + (host ? hostMetrics.height() : 0);
            double y = chip.center().y() - lines / 2;
            painter.save();
            painter.setClipRect(
                QRectF(icon.right(), chip.top(), std::max(0.0, chip.right() - icon.right()), chip.height()));
            painter.setOpacity(shown);
            painter.setFont(titleFont());
            painter.setPen(IslandTheme::primary());
            painter.drawText(QRectF(textLeft, y, textSpan, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             bookmark.title);
            if (host) {
                y += titleMetrics.height();
                painter.setFont(hostFont());
                painter.setPen(QColor::fromRgbF(tint_.redF(), tint_.greenF(), tint_.blueF(), 0.9));
                painter.drawText(QRectF(textLeft, y, textSpan, hostMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                                 *host);
            }
            painter.restore();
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
