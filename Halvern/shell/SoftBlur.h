#pragma once

#include <QImage>

// A Gaussian-like blur of `radius` logical pixels (three box passes each way), for the
// island's soft shadow and for content morphing into place. Pixels beyond the edges count as
// transparent, so a blurred shape fades out towards the border of the image: leave it room.
QImage softBlurred(const QImage& image, double radius);

// How far a blur of `radius` spreads beyond a shape.
int softBlurReach(double radius);
