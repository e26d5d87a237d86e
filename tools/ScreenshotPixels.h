#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

// Counting the pixels of a screenshot that look a certain way.

// How many pixels of `area` in `shot` pass `test`.
int countPixels(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& test);
// Whether `pixel` lies within `tolerance` of `colour`, the differences of the three channels
// summed.
bool isNear(QRgb pixel, const QColor& colour, int tolerance);
// How many pixels of `area` in `shot` lie within `tolerance` of `colour`.
int countNear(const QImage& shot, const QRect& area, const QColor& colour, int tolerance);
