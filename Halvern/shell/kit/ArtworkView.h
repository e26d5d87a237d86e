#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

// Album artwork in a square with rounded corners: the image cropped to fill it, or, for
// missing or undecodable bytes, a colourful placeholder with a music note.
class ArtworkView final : public QWidget {
    Q_OBJECT
public:
    ArtworkView(std::optional<QByteArray> data, double size, QWidget* parent = nullptr);

    void setData(std::optional<QByteArray> data);
    // The decoded artwork; null while the placeholder shows.
    const QImage& image() const { return image_; }

    static double cornerRadius(double size) { return 0.24 * size; }
    // Decodes encoded image bytes from outside, large pictures scaled down on the way so a
    // huge file cannot take the memory; null when the bytes are no image.
    static QImage decode(const QByteArray& data);
    // The part of an image of `imageSize` that fills a square when scaled: its centre, cut to
    // the square's shape.
    static QRectF croppedSource(const QSizeF& imageSize);

    // Draws the artwork, or the placeholder for a null image, into the square `frame`.
    static void paint(QPainter& painter, const QRectF& frame, const QImage& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double size_;
};
