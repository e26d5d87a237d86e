#include "shell/peek/DeviceArt.h"

#include "foundation/MediaModule.h"

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString sourceResources = QStringLiteral(LUMEVA_TEST_DATA "/../../Halvern/resources");

void touch(const QString& path, const QByteArray& contents = {})
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(DeviceVideoArtTest, ProductIdentifiersNameClips)
{
    struct Case {
        int productID;
        std::optional<QString> baseName;
    };
    const Case cases[] = {
        {0x2002, QStringLiteral("airpods-4")},
        {0x200F, QStringLiteral("airpods-4")},
        {0x2019, QStringLiteral("airpods-4")},
        {0x201B, QStringLiteral("airpods-4")},
        {0x200A, QStringLiteral("airpods-max-midnight")},
        {0x201F, QStringLiteral("airpods-max-midnight")},
        {0x200E, QStringLiteral("airpods-pro")},
        {0x2013, QStringLiteral("airpods-3")},
        {0x2014, QStringLiteral("airpods-pro-2")},
        {0x2024, QStringLiteral("airpods-pro-2")},
        {0x2026, QStringLiteral("airpods-pro-3")},
        {0x2003, std::nullopt},
        {0x2001, std::nullopt},
        {0x2027, std::nullopt},
        {0, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceVideoArt::baseName(c.productID), c.baseName) << std::hex << c.productID;
    }
}

TEST(DeviceVideoArtTest, DeviceNamesNameClipsByTheFirstRuleThatHolds)
{
    struct Case {
        const char* deviceName;
        std::optional<QString> baseName;
    };
    const Case cases[] = {
        {"Kitchen AirPods Pro", QStringLiteral("airpods-pro")},
        {"AirPods Pro 2", QStringLiteral("airpods-pro-2")},
        {"AirPods Pro (3rd generation)", QStringLiteral("airpods-pro-3")},
        {"Flat 2 AirPods Pro 3", QStringLiteral("airpods-pro-3")},  // 3 wins over 2 wherever they are
        {"Room 2 AirPods Pro", QStringLiteral("airpods-pro-2")},    // a digit anywhere counts
        {"my airpod pro", QStringLiteral("airpods-pro")},
        {"AirPods Max", QStringLiteral("airpods-max-midnight")},
        {"AIRPOD MAX 2", QStringLiteral("airpods-max-midnight")},  // max before pro and the digits
        {"AirPods (3rd generation)", QStringLiteral("airpods-3")},
        {"AirPods", QStringLiteral("airpods-4")},
        {"AirPods 2", QStringLiteral("airpods-4")},
        {"Powerbeats Pro", QStringLiteral("Powerbeatspro")},
        {"Beats Solo 4", QStringLiteral("Beatssolo4")},  // the solo 4 rule comes before beats solo
        {"Beats Solo3", QStringLiteral("Beatssolo")},
        {"Beats Studio Pro", QStringLiteral("Beatsstudio3")},
        {"Magic Mouse", std::nullopt},
        {"Powerbeats", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceVideoArt::baseName(QString::fromUtf8(c.deviceName)), c.baseName) << c.deviceName;
    }
}

TEST(DeviceVideoArtTest, TheClipIsFoundByProductThenNameAndMp4BeforeMov)
{
    QTemporaryDir resources;
    const QString clips = resources.filePath(QStringLiteral("DeviceVideos"));
    touch(clips + QStringLiteral("/airpods-pro-2.mp4"));
    touch(clips + QStringLiteral("/airpods-pro-2.mov"));
    touch(clips + QStringLiteral("/airpods-max-midnight.mov"));
    const QStringList folders{resources.path()};
    const auto file = [&](std::optional<int> productID, const QString& name) {
        return DeviceVideoArt::videoFile(folders, productID, name);
    };

    EXPECT_EQ(file(0x2014, QStringLiteral("Kitchen speaker")), clips + QStringLiteral("/airpods-pro-2.mp4"))
        << "mp4 before mov";
    EXPECT_EQ(file(0x200A, QStringLiteral("AirPods Pro 2")), clips + QStringLiteral("/airpods-max-midnight.mov"))
        << "product before name";
    EXPECT_EQ(file(0x2026, QStringLiteral("AirPods Max")), clips + QStringLiteral("/airpods-max-midnight.mov"))
        << "the product's clip is missing: the name's";
    EXPECT_EQ(file(std::nullopt, QStringLiteral("AirPods Pro 2")), clips + QStringLiteral("/airpods-pro-2.mp4"));
    EXPECT_EQ(file(0x2026, QStringLiteral("AirPods")), std::nullopt);
    EXPECT_EQ(file(std::nullopt, QStringLiteral("Magic Mouse")), std::nullopt);
    EXPECT_EQ(DeviceVideoArt::videoFile({QDir::tempPath() + QStringLiteral("/no-such-folder")}, 0x2014,
                                        QStringLiteral("AirPods Pro 2")),
              std::nullopt);
}

// A catalogue over a folder, counting how often it looks for a drawing file.
struct CatalogFixture : ::testing::Test {
    QString folder = sourceResources + QStringLiteral("/DeviceArt");
    QStringList lookedUp;
    EarbudArt::Catalog catalog{[this](const QString& fileName) -> std::optional<QString> {
        lookedUp.append(fileName);
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo(path).isFile()) return std::nullopt;
        return path;
    }};
};

TEST_F(CatalogFixture, EachNameIsLookedUpOnceWhetherFoundOrNot)
{
    QTemporaryDir empty;
    folder = empty.path();
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_Left"), 64).isNull());
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_Left"), 64).isNull());
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_Left"), 32).isNull());
    EXPECT_FALSE(catalog.hasBudsArt());
    EXPECT_FALSE(catalog.hasBudsArt());
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_unknown"), 64).isNull());
    EXPECT_EQ(lookedUp, (QStringList{QStringLiteral("bud-left.svg"), QStringLiteral("bud-left.svg")}))
        << "B788_Left once, B788_airpod_left once (by hasBudsArt), the right side never (the left one decides), "
           "and a name with no drawing not at all";

    folder = sourceResources + QStringLiteral("/DeviceArt");  // the drawings arrive: a missing name stays missing
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_Left"), 64).isNull());
    EXPECT_EQ(lookedUp.size(), 2);
}

TEST_F(CatalogFixture, ARenderingIsKeptPerNameAndWidth)
{
    const QImage first = catalog.image(QStringLiteral("B788_Right"), 80);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(catalog.image(QStringLiteral("B788_Right"), 80).cacheKey(), first.cacheKey());
    const QImage wider = catalog.image(QStringLiteral("B788_Right"), 160);
    EXPECT_EQ(wider.width(), 160);
    EXPECT_NE(wider.cacheKey(), first.cacheKey());
    EXPECT_EQ(lookedUp, QStringList{QStringLiteral("bud-right.svg")});
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_Right"), 0).isNull());
    EXPECT_LE(catalog.image(QStringLiteral("B788_Right"), 1'000'000).width(), 2048) << "a silly width is capped";
}

TEST_F(CatalogFixture, AFileThatIsNoDrawingIsMissing)
{
    QTemporaryDir broken;
    folder = broken.path();
    touch(broken.filePath(QStringLiteral("case-closed.svg")), "<svg this is not");
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_case-closed-charged"), 64).isNull());
    EXPECT_TRUE(catalog.image(QStringLiteral("B788_case-closed-charged"), 64).isNull());
    EXPECT_EQ(lookedUp.size(), 1);
}

// Our drawings: each catalogue name renders a light product picture on transparency, in the
// drawing's proportions, mirrored between the two earbuds.
TEST_F(CatalogFixture, EveryNameRendersOurLightDrawingOnTransparency)
{
    EXPECT_TRUE(catalog.hasBudsArt());
    const char* names[] = {"B788_Left", "B788_airpod_left", "B788_Right", "B788_airpod_right",
                           "B788_case-closed-charged"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QImage picture = catalog.image(QString::fromLatin1(name), 120);
        ASSERT_EQ(picture.width(), 120);
        const bool isCase = QByteArray(name).contains("case");
        EXPECT_NEAR(picture.height(), isCase ? 96 : 189, 1);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "the corner is transparent";
        int opaque = 0;
        int light = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = QColor::fromRgba(picture.pixel(x, y));
                if (c.alpha() < 250) continue;
                ++opaque;
                light += c.lightness() > 190;
            }
        }
        const int area = picture.width() * picture.height();
        EXPECT_GT(opaque, area / (isCase ? 2 : 5)) << "drawn, not empty";
        EXPECT_GT(light, opaque * 8 / 10) << "white and light grey";
    }

    const QImage left = catalog.image(QStringLiteral("B788_Left"), 120);
    const QImage right = catalog.image(QStringLiteral("B788_Right"), 120);
    EXPECT_EQ(left, catalog.image(QStringLiteral("B788_airpod_left"), 120));
    EXPECT_NE(left, right);
    int differing = 0;
    const QImage mirrored = right.mirrored(true, false);
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            differing += qAbs(qAlpha(left.pixel(x, y)) - qAlpha(mirrored.pixel(x, y))) > 64;
    }
    EXPECT_LT(differing, left.width() * left.height() / 100) << "the right earbud is the left one mirrored";
}

TEST(BudsSpinVideoTest, AClipPlaysOnlyWhenItsFileIsThere)
{
    const BudsSpinVideo missing(QDir::tempPath() + QStringLiteral("/no-such-clip.mp4"));
    EXPECT_EQ(missing.player(), nullptr);

    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("airpods-pro-2.mp4"));
    touch(clip, "not really a clip");
    const BudsSpinVideo present(clip);
    ASSERT_NE(present.player(), nullptr);
    EXPECT_EQ(present.player()->source(), QUrl::fromLocalFile(clip));
}

// A Motion-JPEG AVI of solid frames, `fps` a second: the smallest real clip a test can make
// without a video encoder.
QByteArray mjpegAvi(const QList<QColor>& frames, QSize size, int fps)
{
    const auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto u16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto chunk = [&](const char* id, const QByteArray& data) {
        QByteArray c = QByteArray(id, 4) + u32(data.size()) + data;
        if (data.size() % 2) c.append('\0');
        return c;
    };
    const auto list = [&](const char* type, const QByteArray& data) {
        return chunk("LIST", QByteArray(type, 4) + data);
    };

    QByteArray movi;
    QByteArray index;
    for (const QColor& colour : frames) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 95);
        index += QByteArray("00dc") + u32(0x10) + u32(4 + movi.size()) + u32(jpeg.size());
        movi += chunk("00dc", jpeg);
    }
    const quint32 w = size.width();
    const quint32 h = size.height();
    const quint32 count = frames.size();
    const QByteArray avih = u32(1'000'000 / fps) + u32(0) + u32(0) + u32(0x10) + u32(count) + u32(0) + u32(1) +
                            u32(w * h * 3) + u32(w) + u32(h) + QByteArray(16, 0);
    const QByteArray strh = QByteArray("vidsMJPG") + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(fps) + u32(0) +
                            u32(count) + u32(w * h * 3) + u32(0xFFFFFFFF) + u32(0) + u16(0) + u16(0) + u16(w) + u16(h);
    const QByteArray strf =
        u32(40) + u32(w) + u32(h) + u16(1) + u16(24) + QByteArray("MJPG") + u32(w * h * 3) + QByteArray(16, 0);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    return chunk("RIFF", QByteArray("AVI ") + hdrl + list("movi", movi) + chunk("idx1", index));
}

TEST(BudsSpinVideoTest, AClipIsPaintedFittedAndKeepsLooping)
{
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("spin.avi"));
    const QColor red(220, 40, 40);
    const QColor blue(40, 60, 220);
    // 0.4 s, red then blue, twice as wide as high.
    touch(clip, mjpegAvi({red, red, blue, blue}, QSize(64, 32), 10));

    BudsSpinVideo video(clip);
    video.resize(200, 200);
    ASSERT_NE(video.player(), nullptr);
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
    };
    QImage picture;
    const auto shows = [&](QColor colour) {
        return QTest::qWaitFor(
            [&] {
                picture = video.grab().toImage();
                return near(picture.pixelColor(100, 100), colour);
            },
            5000);
    };
    ASSERT_TRUE(shows(red)) << "the clip's frames are painted";
    EXPECT_TRUE(near(picture.pixelColor(2, 60), red)) << "fitted to the full width";
    EXPECT_FALSE(near(picture.pixelColor(100, 20), red)) << "and no higher than its aspect allows";
    EXPECT_FALSE(near(picture.pixelColor(100, 180), red));

    EXPECT_TRUE(shows(blue));
    EXPECT_TRUE(shows(red)) << "past its end the clip starts over";
    EXPECT_TRUE(shows(blue));
    EXPECT_EQ(video.player()->errorString(), QString());
}

}  // namespace
