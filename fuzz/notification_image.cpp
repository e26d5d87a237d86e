// A notification's picture as any program on the bus may send it: the fields of an
// "image-data" hint (width, height, rowstride, bits_per_sample, channels, has_alpha) from the
// input's first 21 bytes and its pixels from the rest; the same rest read as an encoded picture.
// Whatever comes, nothing outside the pixel bytes is read, and a picture is kept only within its
// bounds.
#include "FuzzInput.h"

#include "platform/NotificationImage.h"

#include <cstring>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

namespace {

qint32 field(const std::uint8_t* data, int index)
{
    qint32 value = 0;
    std::memcpy(&value, data + index * 4, sizeof value);
    // Mostly small values, so that valid pictures come up often.
    return (value & 0x40000000) ? value : value % 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kFields = 21;
    if (size < kFields) return 0;
    const QByteArray pixels = fuzz::bytes(data + kFields, size - kFields);
    const qint32 width = field(data, 0);
    const qint32 height = field(data, 1);
    const qint32 rowstride = field(data, 2);
    const qint32 bitsPerSample = field(data, 3) == 0 ? 8 : field(data, 3);
    const qint32 channels = field(data, 4);
    const bool hasAlpha = data[20] & 1;
    const QImage image = NotificationImage::fromPixels(width, height, rowstride, hasAlpha, bitsPerSample, channels,
                                                       QByteArrayView(pixels));
    if (!image.isNull()) {
        LUMEVA_FUZZ_CHECK(width >= 1 && height >= 1 && bitsPerSample == 8);
        LUMEVA_FUZZ_CHECK(channels == (hasAlpha ? 4 : 3));
        LUMEVA_FUZZ_CHECK(qint64(rowstride) * (height - 1) + qint64(width) * channels <= pixels.size());
        LUMEVA_FUZZ_CHECK(image.width() <= NotificationImage::kMaxSide &&
                          image.height() <= NotificationImage::kMaxSide);
    }
    const QImage encoded = NotificationImage::fromEncoded(pixels);
    if (!encoded.isNull())
        LUMEVA_FUZZ_CHECK(encoded.width() <= NotificationImage::kMaxSide &&
                          encoded.height() <= NotificationImage::kMaxSide);
    return 0;
}
