#include "shell/DeviceArt.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>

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
    AppleDeviceArt::Catalog catalog{[this](const QString& fileName) -> std::optional<QString> {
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

TEST(BudsSpinVideoTest, AClipPlaysLoopedAndSilentOnlyWhenItsFileIsThere)
{
    const BudsSpinVideo missing(QDir::tempPath() + QStringLiteral("/no-such-clip.mp4"));
    EXPECT_EQ(missing.player(), nullptr);

    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("airpods-pro-2.mp4"));
    touch(clip, "not really a clip");
    const BudsSpinVideo present(clip);
    ASSERT_NE(present.player(), nullptr);
    EXPECT_EQ(present.player()->loops(), QMediaPlayer::Infinite);
    EXPECT_EQ(present.player()->audioOutput(), nullptr) << "no sound and no sound device";
    EXPECT_EQ(present.player()->source(), QUrl::fromLocalFile(clip));
}

}  // namespace
