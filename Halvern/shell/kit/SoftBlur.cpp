#include "shell/kit/SoftBlur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kPasses = 3;

// Half the width of each of the box passes that together approximate a Gaussian whose
// standard deviation is half the blur radius.
int boxHalfWidth(double radius)
{
    const double sigma = radius / 2;
    return static_cast<int>(std::lround((std::sqrt(12 * sigma * sigma / kPasses + 1) - 1) / 2));
}

// Divides a sum of at most 255 × `window` by `window` exactly, with a multiplication: a blur
// divides four sums for every pixel of every pass.
class ExactDivision {
public:
    explicit ExactDivision(int window)
        : factor_((std::uint64_t{1} << 32) / std::uint64_t(window) + 1)
    {
    }
    int operator()(int sum) const { return int((std::uint64_t(sum) * factor_) >> 32); }

private:
    std::uint64_t factor_;
};

// Replaces each of `count` pixels, `stride` apart, by the average of the 2 × half + 1 pixels
// around it (premultiplied channels, so averaging is exact; pixels beyond the ends count as
// transparent).
void boxBlurLine(QRgb* pixels, int count, int stride, int half, std::vector<QRgb>& line)
{
    line.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) line[static_cast<std::size_t>(i)] = pixels[i * stride];

    const ExactDivision divide(2 * half + 1);
    int alpha = 0, red = 0, green = 0, blue = 0;
    const auto add = [&](int index, int sign) {
        if (index < 0 || index >= count) return;
        const QRgb p = line[static_cast<std::size_t>(index)];
        alpha += sign * qAlpha(p);
        red += sign * qRed(p);
        green += sign * qGreen(p);
        blue += sign * qBlue(p);
    };
    for (int i = -half; i <= half; ++i) add(i, 1);
    for (int x = 0; x < count; ++x) {
        pixels[x * stride] = qRgba(divide(red), divide(green), divide(blue), divide(alpha));
        add(x + half + 1, 1);
        add(x - half, -1);
    }
}

}  // namespace

int softBlurReach(double radius) { return kPasses * boxHalfWidth(radius) + 1; }

int softBlurBox(double radius) { return boxHalfWidth(radius); }

QImage softBlurred(QImage image, double radius)
{
    const int half = boxHalfWidth(radius * image.devicePixelRatio());
    QImage result = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (half < 1 || result.isNull()) return result;

    const int width = result.width();
    const int height = result.height();
    const int stride = static_cast<int>(result.bytesPerLine() / sizeof(QRgb));
    auto* pixels = reinterpret_cast<QRgb*>(result.bits());
    std::vector<QRgb> line;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int y = 0; y < height; ++y) boxBlurLine(pixels + y * stride, width, 1, half, line);
        for (int x = 0; x < width; ++x) boxBlurLine(pixels + x, height, stride, half, line);
    }
    return result;
}

QImage softShadow(const QSizeF& size, double cornerRadius, const QColor& color, double radius, double devicePixelRatio)
{
    const int reach = softBlurReach(radius);
    const QSizeF logical = size + QSizeF(2 * reach, 2 * reach);
    QImage shape((logical * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(devicePixelRatio);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(reach, reach), size), cornerRadius, cornerRadius);
        painter.fillPath(path, color);
    }
    return softBlurred(shape, radius);
}

StretchedShadow::StretchedShadow(double cornerRadius, QColor color, double radius)
    : cornerRadius_(cornerRadius)
    , color_(color)
    , radius_(radius)
{
}

void StretchedShadow::paint(QPainter& painter, const QRectF& shape)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double reach = softBlurReach(radius_);
    // Past the rounded corners and the blur's reach on both sides, each row and column of the
    // shadow is the same along the side.
    const double plain = 2 * (reach + cornerRadius_) + 4;
    const QSizeF made(std::min(shape.width(), plain), std::min(shape.height(), plain));
    if (image_.isNull() || made != madeFor_ || image_.devicePixelRatio() != ratio) {
        image_ = softShadow(made, cornerRadius_, color_, radius_, ratio);
        madeFor_ = made;
    }
    if (image_.isNull()) return;

    // The image cut at its middle column and row: the cut's one pixel is stretched over the
    // room the shape has beyond the size it was made for.
    const QRectF target = shape.adjusted(-reach, -reach, reach, reach);
    const auto cuts = [ratio](int pixels, double start, double length) {
        const int middle = pixels / 2;
        const double stretched = length - (pixels - 1) / ratio;
        return std::pair{
            std::array<double, 4>{0, double(middle), middle + 1.0, double(pixels)},
            std::array<double, 4>{start, start + middle / ratio, start + middle / ratio + stretched, start + length}};
    };
    const auto [sourceX, targetX] = cuts(image_.width(), target.left(), target.width());
    const auto [sourceY, targetY] = cuts(image_.height(), target.top(), target.height());
    for (std::size_t column = 0; column < 3; ++column) {
        for (std::size_t row = 0; row < 3; ++row) {
            const QRectF source(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                                sourceY[row + 1] - sourceY[row]);
            if (source.isEmpty()) continue;
            painter.drawImage(QRectF(targetX[column], targetY[row], targetX[column + 1] - targetX[column],
                                     targetY[row + 1] - targetY[row]),
                              image_, source);
        }
    }
}

void paintShapeShadow(QPainter& painter, const QRectF& frame,
                      const std::function<void(QPainter&, const QRectF&)>& shape, const QColor& color, double radius,
                      QPointF offset)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int reach = softBlurReach(radius);
    const QSizeF logical = frame.size() + QSizeF(2 * reach, 2 * reach);
    QImage layer((logical * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter shadow(&layer);
        shadow.setRenderHint(QPainter::Antialiasing);
        shadow.setRenderHint(QPainter::SmoothPixmapTransform);
        shape(shadow, QRectF(QPointF(reach, reach), frame.size()));
        shadow.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shadow.fillRect(QRectF(QPointF(), logical), color);
    }
    painter.drawImage(frame.topLeft() + offset - QPointF(reach, reach), softBlurred(layer, radius));
}
