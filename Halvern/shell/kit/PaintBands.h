#pragma once

#include <QRectF>

#include <functional>

class QPainter;

// Paints a large picture through a transform (scaled, smoothed, faded), as an animation frame
// does, in bands of a few rows. Qt's raster engine hands a fill of many rows to its thread
// pool and waits for it: on every frame that wakes its threads for less work than the waking
// costs. A band it fills on the calling thread, and the bands together give the same pixels.
namespace PaintBands {

// The most device rows a band holds.
constexpr int rows = 64;

// Calls `paint` once per band of `area` (in the painter's coordinates) with the painter clipped
// to that band; `paint` may transform the painter and draws the whole picture each time. A
// painter that is rotated or sheared paints once, unclipped.
void paint(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& paint);

}  // namespace PaintBands
