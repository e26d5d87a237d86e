#pragma once

#include <QImage>
#include <QWidget>

// Album artwork in a square with rounded corners: the cover (decoded already, shared with every
// other view of it) cropped to fill it, or, without one, a colourful placeholder with a music
// note.
class ArtworkView final : public QWidget {
    Q_OBJECT
public:
    ArtworkView(const QImage& image, double size, QWidget* parent = nullptr);

    // Repaints only for another picture.
    void setImage(const QImage& image);
    // The artwork; null while the placeholder shows.
    const QImage& image() const { return image_; }

    static double cornerRadius(double size) { return 0.24 * size; }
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
