#include "shell/tray/QRCodeImage.h"

#include "shell/kit/IslandTheme.h"

#include "platform/LoadedLibrary.h"

#include <QLoggingCategory>
#include <QPainter>

#include <qrencode.h>

#include <memory>

Q_LOGGING_CATEGORY(lcQRCode, "com.ardwent.halvern.qrcode")

namespace {

// libqrencode, loaded with the first share link shown as a code rather than with the app. Loaded
// once and kept.
class QREncodeLibrary {
public:
    static const QREncodeLibrary& instance()
    {
        static const QREncodeLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) freeCode = nullptr;

private:
    QREncodeLibrary()
    {
        LoadedLibrary qrencode(QStringLiteral("qrencode"), 4, lcQRCode(), "libqrencode");
        loaded_ = qrencode.take(encodeData, "QRcode_encodeData") && qrencode.take(freeCode, "QRcode_free");
    }

    bool loaded_ = false;
};

}  // namespace

QRCodeImage::QRCodeImage(double size, std::optional<QImage> image, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , image_(std::move(image))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("QR code for the share link"));
}

void QRCodeImage::setImage(std::optional<QImage> image)
{
    image_ = std::move(image);
    update();
}

std::optional<QRMatrix> QRCodeImage::encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    const QREncodeLibrary& qrencode = QREncodeLibrary::instance();
    if (!qrencode.isLoaded()) return std::nullopt;
    // Encoded as bytes, so the text may hold anything, NUL included.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        qrencode.encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                            QR_ECLEVEL_M),
        qrencode.freeCode);
    if (!code) return std::nullopt;
    QRMatrix matrix{code->version, code->width, {}};
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

QImage QRCodeImage::draw(const QRMatrix& matrix)
{
    const int side = (matrix.width + 2 * quietZoneModules) * modulePixels;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int y = 0; y < matrix.width; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.isDark(x, y)) continue;
            painter.fillRect((x + quietZoneModules) * modulePixels, (y + quietZoneModules) * modulePixels, modulePixels,
                             modulePixels, IslandTheme::primary());
        }
    }
    return image;
}

std::optional<QImage> QRCodeImage::render(const QString& text)
{
    const std::optional<QRMatrix> matrix = encode(text);
    if (!matrix) return std::nullopt;
    return draw(*matrix);
}

void QRCodeImage::paint(QPainter& painter, const QRectF& frame, const QImage& image)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(frame, image);
    painter.restore();
}

QSize QRCodeImage::sizeHint() const
{
    const int side = qCeil(size_);
    return {side, side};
}

void QRCodeImage::paintEvent(QPaintEvent*)
{
    if (!image_) return;
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_), *image_);
}
