#pragma once

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

// The modules of a QR code: `width` × `width`, row by row, true for a dark module.
struct QRMatrix {
    int version = 0;
    int width = 0;
    std::vector<bool> dark;

    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    bool operator==(const QRMatrix&) const = default;
};

// A QR code of a link, shown sharp (no smoothing) in a square; nothing without an image.
class QRCodeImage final : public QWidget {
    Q_OBJECT
public:
    QRCodeImage(double size, std::optional<QImage> image, QWidget* parent = nullptr);

    void setImage(std::optional<QImage> image);

    static constexpr int modulePixels = 8;
    static constexpr int quietZoneModules = 1;

    // The text's UTF-8 bytes as a QR code with medium error correction, in the smallest
    // version that holds them; nothing for an empty text, one too long for any version, or
    // where the encoding library cannot be loaded.
    static std::optional<QRMatrix> encode(const QString& text);
    // The code as white modules on a transparent ground, 8 pixels a module, with a narrow
    // transparent border.
    static QImage draw(const QRMatrix& matrix);
    // encode, then draw.
    static std::optional<QImage> render(const QString& text);

    static void paint(QPainter& painter, const QRectF& frame, const QImage& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    std::optional<QImage> image_;
};
