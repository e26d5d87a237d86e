#include "shell/island/IslandHost.h"

std::optional<QRectF> IslandHost::islandFrame(const QWidget& widget, const QRectF& rect)
{
    for (const QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (const auto* host = qobject_cast<const IslandHost*>(ancestor)) {
            return QRectF(widget.mapTo(host, rect.topLeft()) - host->islandRect().topLeft(), rect.size());
        }
    }
    return std::nullopt;
}
