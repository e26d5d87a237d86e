#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>

// The widget an island is drawn in, holding the content of its presentation. Content deep
// inside it finds through it where it lies in the island.
class IslandHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Where the island is drawn now, in this widget's coordinates.
    virtual QRectF islandRect() const = 0;

    // Where `rect` of `widget`, a widget inside an island host, lies in that island's
    // coordinates (origin at the island's top left, as drops are located); none outside one.
    static std::optional<QRectF> islandFrame(const QWidget& widget, const QRectF& rect);
};
