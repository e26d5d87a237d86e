#include "shell/tray/TrayCarouselRules.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

bool holdsAFile(const TrayItem& item)
{
    switch (item.kind) {
    case TrayItemKind::image:
    case TrayItemKind::file:
    case TrayItemKind::screenshot:
    case TrayItemKind::screenRecording: return true;
    default: return false;
    }
}

qsizetype indexOf(const QList<TrayItem>& items, const QUuid& id)
{
    const auto found = std::find_if(items.begin(), items.end(), [&](const TrayItem& item) { return item.id == id; });
    return found == items.end() ? -1 : found - items.begin();
}

}  // namespace

namespace TrayCarouselRules {

double fadeFraction(double viewWidth) { return viewWidth > 0 ? std::min(edgeFade, margin / viewWidth) : edgeFade; }

double contentWidth(int count)
{
    if (count <= 0) return 2 * margin;
    return 2 * margin + count * cardWidth + (count - 1) * spacing;
}

double maxOffset(int count, double viewWidth) { return std::max(0.0, contentWidth(count) - viewWidth); }

double cardX(int index, double offset) { return margin + index * pitch - offset; }

std::optional<int> focusIndex(double offset, int count)
{
    if (count <= 0) return std::nullopt;
    return std::clamp(int(std::lround(offset / pitch)), 0, count - 1);
}

double offsetFor(int index, int count, double viewWidth)
{
    return std::clamp(index * pitch, 0.0, maxOffset(count, viewWidth));
}

double snapped(double offset, int count, double viewWidth)
{
    const std::optional<int> index = focusIndex(offset, count);
    if (!index) return 0;
    // Past the last place a card can reach the margin, the strip rests at its end.
    const double end = maxOffset(count, viewWidth);
    if (offset >= end) return end;
    return offsetFor(*index, count, viewWidth);
}

double wheelPoints(QPointF angleDelta, QPointF pixelDelta)
{
    const bool precise = !pixelDelta.isNull();
    const QPointF delta = precise ? pixelDelta : angleDelta / 120.0 * pointsPerNotch;
    const double along = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    return -along;
}

std::optional<QUuid> focusAfterChange(const QList<TrayItem>& items, const std::optional<QUuid>& focused)
{
    if (focused && indexOf(items, *focused) >= 0) return focused;
    if (items.isEmpty()) return std::nullopt;
    return items.first().id;
}

ClickEffect click(const QList<TrayItem>& items, const QUuid& clicked, Modifiers modifiers, QSet<QUuid>& selection,
                  std::optional<QUuid>& anchor)
{
    if (modifiers.shift && anchor) {
        const qsizetype from = indexOf(items, *anchor);
        const qsizetype to = indexOf(items, clicked);
        if (from >= 0 && to >= 0) {
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i) selection.insert(items[i].id);
            return ClickEffect::rangeAdded;
        }
    }
    if (modifiers.command) {
        if (selection.contains(clicked)) {
            selection.remove(clicked);
        } else {
            selection.insert(clicked);
            anchor = clicked;
        }
        return ClickEffect::toggled;
    }
    anchor = clicked;
    return ClickEffect::copy;
}

QList<MenuEntry> menuEntries(const TrayItem& item, bool canSend)
{
    QList<MenuEntry> entries{{islandText("Copy"), MenuAction::copy}};
    if (item.kind == TrayItemKind::link) entries.append({islandText("Open in Browser"), MenuAction::open});
    if (holdsAFile(item)) entries.append({islandText("Open"), MenuAction::open});
    entries.append({item.pinned ? islandText("Unpin") : islandText("Pin"), MenuAction::pin});
    if (holdsAFile(item) && item.filePath) {
        entries.append({islandText("Reveal in File Manager"), MenuAction::reveal});
        if (canSend) entries.append({islandText("Send to device"), MenuAction::airDrop});
    }
    entries.append({QString(), MenuAction::separator});
    entries.append({islandText("Remove"), MenuAction::remove, true});
    return entries;
}

std::unique_ptr<QMimeData> dragData(const TrayItem& item)
{
    auto data = std::make_unique<QMimeData>();
    switch (item.kind) {
    case TrayItemKind::text:
    case TrayItemKind::color: data->setText(item.text.value_or(QString())); return data;
    case TrayItemKind::link:
        if (item.text) {
            const QUrl url(*item.text, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty()) {
                data->setUrls({url});
                data->setText(*item.text);
                return data;
            }
        }
        break;
    default:
        if (item.filePath) {
            data->setUrls({QUrl::fromLocalFile(*item.filePath)});
            return data;
        }
        break;
    }
    data->setText(item.preview());
    return data;
}

}  // namespace TrayCarouselRules
