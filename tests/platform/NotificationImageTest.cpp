#include "platform/NotificationImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(NotificationImage, PixelHintsAreCheckedFieldByFieldAgainstTheirBytes)
{
    struct Case {
        const char* name;
        int width, height, rowstride;
        bool alpha;
        int bits, channels;
        int bytes;
        bool valid;
    };
    const Case cases[] = {
        {"rgb, rows padded, the last one not", 3, 2, 12, false, 8, 3, 12 + 9, true},
        {"rgba, packed", 2, 2, 8, true, 8, 4, 16, true},
        {"one byte short", 3, 2, 12, false, 8, 3, 12 + 8, false},
        {"rows shorter than their pixels", 3, 2, 8, false, 8, 3, 64, false},
        {"alpha with three channels", 1, 1, 3, true, 8, 3, 3, false},
        {"four channels without alpha", 1, 1, 4, false, 8, 4, 4, false},
        {"16-bit samples", 1, 1, 6, false, 16, 3, 6, false},
        {"no width", 0, 1, 3, false, 8, 3, 3, false},
        {"negative height", 1, -1, 3, false, 8, 3, 3, false},
        {"negative rowstride", 1, 2, -3, false, 8, 3, 64, false},
        {"wider than read", NotificationImage::kMaxHintSide + 1, 1, (NotificationImage::kMaxHintSide + 1) * 3, false, 8,
         3, (NotificationImage::kMaxHintSide + 1) * 3, false},
        {"a stride that overflows 32 bits", 1, 3, 0x7fffffff, false, 8, 3, 64, false},
    };
    for (const Case& c : cases) {
        const QByteArray data(c.bytes, '\x7f');
        const QImage image = NotificationImage::fromPixels(c.width, c.height, c.rowstride, c.alpha, c.bits, c.channels,
                                                           QByteArrayView(data));
        EXPECT_EQ(!image.isNull(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
        }
    }
    // The padding is skipped: the second row starts at the stride.
    const QByteArray rows("\xff\x00\x00PP\x00\x00\xff", 8);
    const QImage two = NotificationImage::fromPixels(1, 2, 5, false, 8, 3, QByteArrayView(rows));
    EXPECT_EQ(QColor(two.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(two.pixel(0, 1)), QColor(Qt::blue));
    // A large picture is kept at avatar size.
    const QByteArray big(1000 * 500 * 3, '\x10');
    EXPECT_EQ(NotificationImage::fromPixels(1000, 500, 3000, false, 8, 3, QByteArrayView(big)).size(), QSize(256, 128));
}

TEST(NotificationImage, OnlyRegularLocalFilesThatDecodeWithinTheLimitsAreRead)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png");
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(photo));
    EXPECT_EQ(NotificationImage::fromFile(photo).size(), QSize(256, 128));
    EXPECT_EQ(NotificationImage::fromFile(QUrl::fromLocalFile(photo).toString()).size(), QSize(256, 128));

    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath("huge.png");
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(hugeFile.resize(NotificationImage::kMaxFileBytes + 1));
    hugeFile.close();
    for (const QString& location : {text, fifo, huge, dir.filePath("missing.png"), dir.path(), QStringLiteral("photo"),
                                    QStringLiteral("mail-unread"), QStringLiteral("https://example.com/a.png"),
                                    QStringLiteral("file://elsewhere/a.png"), QString()}) {
        EXPECT_TRUE(NotificationImage::fromFile(location).isNull()) << location.toStdString();
    }
}

// A sender swaps the path between a picture and a FIFO as fast as it can: whichever the reader
// meets, it answers at once, with the picture or nothing. A reader that checked the path and
// then opened it would sooner or later open the FIFO and wait for a writer for good.
TEST(NotificationImage, APathFlippingBetweenAPictureAndAFifoNeverHoldsTheReader)
{
    QTemporaryDir dir;
    const QByteArray photo = QFile::encodeName(dir.filePath("photo.png"));
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
    const QByteArray flipping = QFile::encodeName(dir.filePath("flipping.png"));
    const QByteArray swap = QFile::encodeName(dir.filePath("swap"));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromLocal8Bit(photo)));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);

    std::atomic<bool> done{false};
    std::thread flipper([&] {
        for (bool toFifo = false; !done; toFifo = !toFifo) {
            ::unlink(swap.constData());
            if (::link(toFifo ? fifo.constData() : photo.constData(), swap.constData()) == 0)
                ::rename(swap.constData(), flipping.constData());
        }
    });
    auto reads = std::async(std::launch::async, [&] {
        int pictures = 0;
        for (int i = 0; i < 20000; ++i)
            pictures += NotificationImage::fromFile(QString::fromLocal8Bit(flipping)).isNull() ? 0 : 1;
        return pictures;
    });
    const bool finished = reads.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    done = true;
    flipper.join();
    if (!finished) {
        // Frees the reader stuck on the FIFO before failing.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    ASSERT_TRUE(finished) << "the reader waits on the FIFO";
    EXPECT_GT(reads.get(), 0);
}

TEST(NotificationImage, EncodedPicturesBeyondTheAllocationLimitAreRefused)
{
    // A PNG header claiming 30000 × 30000 pixels: 3.6 GB to decode, beyond the limit.
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(small.save(&buffer, "PNG"));
    }
    QByteArray claimed = png;
    const auto put = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) claimed[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, 30000);
    put(20, 30000);
    // The header's checksum (CRC-32 of its type and data) made to match.
    quint32 crc = 0xffffffff;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(claimed[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    put(29, ~crc);
    QBuffer reading(&claimed);
    reading.open(QIODevice::ReadOnly);
    ASSERT_EQ(QImageReader(&reading).size(), QSize(30000, 30000)) << "a header that reads";
    EXPECT_TRUE(NotificationImage::fromEncoded(claimed).isNull());
    EXPECT_EQ(NotificationImage::fromEncoded(png).size(), QSize(1, 1));
    EXPECT_TRUE(NotificationImage::fromEncoded(QByteArray()).isNull());
}
