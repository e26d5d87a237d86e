#include "tray/TrayThumbnails.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// What a load handed back, once it has.
struct Result {
    bool arrived = false;
    std::optional<QImage> image;

    TrayThumbnails::Done receiver()
    {
        return [this](const std::optional<QImage>& answer) {
            arrived = true;
            image = answer;
        };
    }
};

class TrayThumbnailsTest : public ::testing::Test {
protected:
    // Lets the worker and the child process finish, moving the virtual clock for next-turn calls.
    [[nodiscard]] bool waitFor(const Result& result)
    {
        return QTest::qWaitFor(
            [&] {
                scheduler.runPending();
                return result.arrived;
            },
            20'000);
    }

    // A landscape photo, left half red and right half blue, stored sideways: its orientation
    // tag (EXIF orientation 6) says to turn it a quarter clockwise, as a camera held upright
    // writes it.
    QString sidewaysJpeg()
    {
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width() / 2; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, "jpeg", 90));
        // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
        const QByteArray exif = QByteArray::fromHex(
            "ffe10022"
            "457869660000"
            "4d4d002a00000008"
            "0001"
            "011200030000000100060000"
            "00000000");
        jpeg.insert(2, exif);  // right after the start-of-image marker
        return fileWith("sideways.jpg", jpeg);
    }

    QString fileWith(const QString& name, const QByteArray& content)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = fileWith(name, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
    VirtualScheduler scheduler;
    TrayThumbnails thumbnails{scheduler};
};

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool isGreen(QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }

}  // namespace

TEST_F(TrayThumbnailsTest, ATurnedPhotoComesOutUprightAndSmallThenFromTheCache)
{
    const QString path = sidewaysJpeg();
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);

    Result first;
    thumbnails.load(path, nullptr, first.receiver());
    EXPECT_FALSE(first.arrived) << "decoded on a worker, handed back later";
    EXPECT_TRUE(thumbnails.isLoading(path));
    ASSERT_TRUE(waitFor(first));
    ASSERT_TRUE(first.image);
    const QImage image = *first.image;
    EXPECT_EQ(image.size(), QSize(240, 320)) << "upright and at most 320 on its longer side";
    // Turned a quarter clockwise, the left half becomes the top.
    EXPECT_TRUE(isRed(image.pixel(120, 40)));
    EXPECT_TRUE(isBlue(image.pixel(120, 280)));

    // The second load answers at once from the cache, even with the file gone.
    ASSERT_TRUE(QFile::remove(path));
    Result second;
    thumbnails.load(path, nullptr, second.receiver());
    ASSERT_TRUE(second.arrived);
    EXPECT_EQ(second.image->cacheKey(), image.cacheKey());
}

TEST_F(TrayThumbnailsTest, OverlappingLoadsShareOneDecodeAndAGoneWaiterIsSkipped)
{
    const QString path = sidewaysJpeg();
    int made = 0;
    QObject::connect(&thumbnails, &TrayThumbnails::thumbnailReady, [&] { ++made; });
    Result kept;
    bool goneCalled = false;
    auto gone = std::make_unique<QObject>();
    thumbnails.load(path, nullptr, kept.receiver());
    thumbnails.load(path, gone.get(), [&](const std::optional<QImage>&) { goneCalled = true; });
    gone.reset();
    ASSERT_TRUE(waitFor(kept));
    EXPECT_TRUE(kept.image);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(goneCalled);
}

TEST_F(TrayThumbnailsTest, WhatCannotBeDecodedGivesNothingAndIsTriedAgain)
{
    const QString broken = fileWith("broken.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'x'));
    const QString cases[] = {broken, dir.filePath("missing.jpg"), dir.path(), QStringLiteral("relative.png")};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        Result result;
        thumbnails.load(path, nullptr, result.receiver());
        ASSERT_TRUE(waitFor(result));
        EXPECT_FALSE(result.image);
        EXPECT_FALSE(thumbnails.cached(path));
        EXPECT_FALSE(thumbnails.isLoading(path));
    }

    // Mended, the same path decodes: the failure was not remembered.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(broken, "png"));
    Result again;
    thumbnails.load(broken, nullptr, again.receiver());
    ASSERT_TRUE(waitFor(again));
    EXPECT_TRUE(again.image);
}

TEST_F(TrayThumbnailsTest, VideosAreKnownByTheirExtensionInAnyCase)
{
    for (const char* path : {"/a/clip.mov", "/a/clip.MOV", "/a/clip.mp4", "/a/clip.m4v", "/a/clip.WebM"}) {
        EXPECT_TRUE(TrayThumbnails::isVideo(path)) << path;
    }
    for (const char* path : {"/a/clip.png", "/a/clip", "/a/mov", "/a/clip.mov.png"}) {
        EXPECT_FALSE(TrayThumbnails::isVideo(path)) << path;
    }
}

TEST_F(TrayThumbnailsTest, APosterIsTheFrameAtOneSecond)
{
    if (TrayThumbnails::installedPosterProgram().isEmpty()) GTEST_SKIP() << "ffmpegthumbnailer is not installed";
    // Copied under a name a shell would choke on: the path goes to the program as it is.
    const QString clip = dir.filePath("my clip $(touch pwned) ; 'x'.webm");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMEVA_TEST_DATA "/data/poster-clip.webm"), clip));

    Result result;
    thumbnails.load(clip, nullptr, result.receiver());
    ASSERT_TRUE(waitFor(result));
    ASSERT_TRUE(result.image);
    EXPECT_LE(std::max(result.image->width(), result.image->height()), TrayThumbnails::posterSide);
    EXPECT_TRUE(isGreen(result.image->pixel(result.image->width() / 2, result.image->height() / 2)))
        << "the clip is red, then green from 0.5 s to 1.5 s, then blue";
    EXPECT_TRUE(thumbnails.cached(clip));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST_F(TrayThumbnailsTest, ThePosterProgramGetsAnArgumentListAndIsKilledAfterItsTimeOut)
{
    const QString clip = fileWith("a clip; rm -rf x.mp4", "not a video");
    const QString arguments = dir.filePath("arguments.txt");
    thumbnails.setPosterProgram(script("record.sh", "printf '%s\\n' \"$@\" > '" + arguments.toUtf8() + "'\nexit 1\n"));
    Result failed;
    thumbnails.load(clip, nullptr, failed.receiver());
    ASSERT_TRUE(waitFor(failed));
    EXPECT_FALSE(failed.image);
    QFile recorded(arguments);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList argv = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(argv.size(), 8);
    EXPECT_EQ(argv[0], "-i");
    EXPECT_EQ(argv[1], clip);
    EXPECT_EQ(argv[2], "-o");
    EXPECT_TRUE(argv[3].endsWith(".png"));
    EXPECT_FALSE(argv[3].startsWith(dir.path())) << "written in a private folder of its own";
    EXPECT_EQ(argv.mid(4), QStringList({"-s", "640", "-t", "00:00:01"}));

    // A thumbnailer that hangs is stopped once its time is up; nothing is kept.
    thumbnails.setPosterProgram(script("hang.sh", "exec sleep 600\n"));
    Result hung;
    thumbnails.load(clip, nullptr, hung.receiver());
    scheduler.advance(TrayThumbnails::posterTimeout - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hung.arrived);
    scheduler.advance(1);
    ASSERT_TRUE(waitFor(hung));
    EXPECT_FALSE(hung.image);
    EXPECT_FALSE(thumbnails.cached(clip));

    // Without the program, recordings keep their placeholder.
    thumbnails.setPosterProgram({});
    Result none;
    thumbnails.load(clip, nullptr, none.receiver());
    ASSERT_TRUE(waitFor(none));
    EXPECT_FALSE(none.image);
}
