#include "shell/tray/TrayMultiDragSource.h"

#include "foundation/Haptics.h"
#include "shell/kit/FileTypeIcon.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "tray/TrayThumbnails.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace TrayDrag {

namespace {

QImage blank(QSize size, qreal pixelRatio)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QFont badgeFont() { return IslandLabel::font(badgeFontSize, QFont::Bold); }

}  // namespace

bool movedFarEnough(QPointF pressedAt, QPointF now)
{
    return std::hypot(now.x() - pressedAt.x(), now.y() - pressedAt.y()) > threshold;
}

Payload payload(const QList<TrayItem>& items)
{
    Payload result;
    for (const TrayItem& item : items) {
        if (item.filePath) result.files.append(QUrl::fromLocalFile(*item.filePath));
    }
    if (!result.files.isEmpty()) return result;
    QStringList texts;
    for (const TrayItem& item : items) {
        if (item.text) texts.append(*item.text);
    }
    result.text = texts.join(QStringLiteral("\n\n"));
    return result;
}

std::unique_ptr<QMimeData> Payload::mimeData() const
{
    auto data = std::make_unique<QMimeData>();
    if (!files.isEmpty()) {
        data->setUrls(files);
    } else {
        data->setText(text);
    }
    return data;
}

QRect stackFrame(int index, int count)
{
    const bool badged = count >= 2 && index == count - 1;
    return QRect(QPoint(stackStep.x() * index, stackStep.y() * index), badged ? badgedCardSize : previewCardSize);
}

double badgeDiameter(double labelWidth) { return std::max(labelWidth + 10, 20.0); }

QRectF badgeRect(const QString& label)
{
    const double d = badgeDiameter(QFontMetricsF(badgeFont()).horizontalAdvance(label));
    return QRectF(badgedCardSize.width() - d - 1, 1, d, d);
}

QImage previewCard(const TrayItem& item, const TrayThumbnails& thumbnails, qreal pixelRatio)
{
    QImage image = blank(previewCardSize, pixelRatio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF card(QPointF(0, 0), QSizeF(previewCardSize));
    QPainterPath clip;
    clip.addRoundedRect(card.adjusted(1, 1, -1, -1), previewCornerRadius, previewCornerRadius);
    painter.setClipPath(clip);

    const std::optional<QImage> thumbnail = item.filePath ? thumbnails.cached(*item.filePath) : std::nullopt;
    const QSizeF size = thumbnail ? thumbnail->deviceIndependentSize() : QSizeF();
    if (thumbnail && size.width() > 0 && size.height() > 0) {
        const double scale = std::max(card.width() / size.width(), card.height() / size.height());
        const QSizeF drawn = size * scale;
        painter.drawImage(
            QRectF(QPointF((card.width() - drawn.width()) / 2, (card.height() - drawn.height()) / 2), drawn),
            *thumbnail);
    } else {
        painter.fillRect(card, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1));
        if (item.filePath) {
            const QRectF iconBox(QPointF(fileIconOrigin), QSizeF(fileIconSide, fileIconSide));
            if (std::optional<QImage> icon = FileTypeIcon::forFile(*item.filePath, fileIconSide, pixelRatio)) {
                painter.drawImage(iconBox, *icon);
            } else {
                SymbolIcon::paint(painter, u"doc.fill", iconBox, 28, IslandTheme::white(0.7));
            }
        }
    }
    painter.setClipping(false);
    painter.setPen(QPen(IslandTheme::white(0.25), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
    return image;
}

QImage badged(const QImage& card, int count, qreal pixelRatio)
{
    QImage image = blank(badgedCardSize, pixelRatio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(badgedCardSize)), card);
    const QString label = QString::number(count);
    const QRectF circle = badgeRect(label);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::systemRed());
    painter.drawEllipse(circle);
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, label);
    return image;
}

QImage dragImage(const QList<TrayItem>& items, const TrayThumbnails& thumbnails, qreal pixelRatio)
{
    const Payload what = payload(items);
    if (what.isEmpty()) return {};
    if (what.files.isEmpty()) {
        QImage image = blank(QSize(textImageSide, textImageSide), pixelRatio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, u"doc.on.doc", QRectF(0, 0, textImageSide, textImageSide), 40, Qt::white);
        return image;
    }
    QList<const TrayItem*> files;
    for (const TrayItem& item : items) {
        if (item.filePath) files.append(&item);
    }
    const int count = int(files.size());
    QRect bounds;
    for (int i = 0; i < count; ++i) bounds |= stackFrame(i, count);
    QImage image = blank(bounds.size(), pixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < count; ++i) {
        QImage card = previewCard(*files[i], thumbnails, pixelRatio);
        if (count >= 2 && i == count - 1) card = badged(card, count, pixelRatio);
        painter.drawImage(stackFrame(i, count).topLeft(), card);
    }
    return image;
}

}  // namespace TrayDrag

TrayMultiDragSource::TrayMultiDragSource(TrayThumbnails& thumbnails, Items items, Click onClick, DragDone onDragDone,
                                         QWidget* parent)
    : QWidget(parent)
    , thumbnails_(thumbnails)
    , items_(std::move(items))
    , onClick_(std::move(onClick))
    , onDragDone_(std::move(onDragDone))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TrayMultiDragSource::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The card's menu opens as if this overlay were not there.
        event->ignore();
        return;
    }
    pressedAt_ = event->scenePosition();
    event->accept();
}

void TrayMultiDragSource::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    if (!TrayDrag::movedFarEnough(*pressedAt_, event->scenePosition())) return;
    // Now a drag: the press can no longer become a click.
    pressedAt_.reset();
    startDrag();
}

void TrayMultiDragSource::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (pressedAt_) {
        pressedAt_.reset();
        // Ctrl stands for the Command key; read as the button goes up.
        if (onClick_) onClick_(event->modifiers().testFlag(Qt::ControlModifier));
        return;
    }
    pressedAt_.reset();
}

Qt::DropAction TrayMultiDragSource::startDrag()
{
    const QList<TrayItem> list = items_ ? items_() : QList<TrayItem>();
    const TrayDrag::Payload what = TrayDrag::payload(list);
    if (what.isEmpty()) return Qt::IgnoreAction;
    const QImage image = TrayDrag::dragImage(list, thumbnails_, devicePixelRatioF());
    // The pointer holds the first card by its middle, or the copy symbol.
    const QPoint hotSpot = what.files.isEmpty()
                               ? QPoint(TrayDrag::textImageSide / 2, TrayDrag::textImageSide / 2)
                               : QPoint(TrayDrag::previewCardSize.width() / 2, TrayDrag::previewCardSize.height() / 2);
    Qt::DropAction action = Qt::IgnoreAction;
    QPointer<TrayMultiDragSource> self(this);
    if (runDrag_) {
        emit dragStarted(nullptr);
        action = runDrag_(what.mimeData(), image, hotSpot);
    } else {
        QPointer<QDrag> drag = new QDrag(this);
        drag->setMimeData(what.mimeData().release());
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(hotSpot);
        emit dragStarted(drag);
        // Qt disposes of the drag; the platform may keep it a while to hand the data over.
        action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    if (self) reportDragEnd(action);
    return action;
}

void TrayMultiDragSource::reportDragEnd(Qt::DropAction action)
{
    emit dragFinished(action);
    if (action != Qt::CopyAction) return;
    // On a later turn: the owner usually clears its selection, which takes this overlay away,
    // and the mouse event that started the drag is still being handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Haptics::tick();
            if (onDragDone_) onDragDone_();
        },
        Qt::QueuedConnection);
}
