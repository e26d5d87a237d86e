#include "shell/kit/AppTint.h"
#include "shell/kit/IslandTheme.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage filled(const QColor& colour, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

}  // namespace

TEST(AppTint, CuratedAppsKeepTheirColourWhateverTheirIcon)
{
    EXPECT_EQ(AppTint::tint(QStringLiteral("com.apple.Safari"), {}), QColor::fromRgbF(0.16f, 0.55f, 1.0f));
    EXPECT_EQ(AppTint::tint(QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome")),
              QColor::fromRgbF(0.26f, 0.52f, 0.96f));
    EXPECT_EQ(AppTint::tint(QStringLiteral("com.microsoft.teams2"), {}),
              AppTint::tint(QStringLiteral("com.microsoft.teams"), {}));
    EXPECT_EQ(AppTint::tint(QStringLiteral("com.apple.Terminal"), {}),
              AppTint::tint(QStringLiteral("com.googlecode.iterm2"), {}));
    EXPECT_EQ(AppTint::tint(QStringLiteral("notion.id"), {}).alphaF(), 1.0f);
}

TEST(AppTint, IconColourIsPushedIntoAVividBrightRange)
{
    QImage halfClear(64, 64, QImage::Format_ARGB32_Premultiplied);
    halfClear.fill(Qt::transparent);
    QPainter(&halfClear).fillRect(0, 0, 32, 64, QColor(255, 0, 0));

    struct Case {
        const char* name;
        QImage icon;
        float hue;  // 0...1
        float saturation;
        float brightness;
    };
    const Case cases[] = {
        {"saturated and bright", filled(QColor::fromHsvF(0.6f, 0.95f, 0.9f)), 0.6f, 0.9f, 0.9f},
        {"muted and bright", filled(QColor::fromHsvF(0.3f, 0.6f, 0.8f)), 0.3f, 0.6f, 0.8f},
        {"grey: no hue, red at the least saturation", filled(QColor(128, 128, 128)), 0.0f, 0.45f, 0.75f},
        {"white", filled(Qt::white), 0.0f, 0.45f, 1.0f},
        {"dark blue", filled(QColor::fromHsvF(0.66f, 0.7f, 0.2f)), 0.66f, 0.7f, 0.75f},
        {"transparent counts as black", filled(Qt::transparent), 0.0f, 0.45f, 0.75f},
        {"half transparent: the average darkens", halfClear, 0.0f, 0.9f, 0.75f},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> tint = AppTint::fromIcon(c.icon);
        ASSERT_TRUE(tint) << c.name;
        EXPECT_NEAR(tint->hsvHueF(), c.hue, 0.01) << c.name;
        EXPECT_NEAR(tint->hsvSaturationF(), c.saturation, 0.01) << c.name;
        EXPECT_NEAR(tint->valueF(), c.brightness, 0.01) << c.name;
        EXPECT_EQ(tint->alphaF(), 1.0f) << c.name;
    }
    EXPECT_EQ(AppTint::fromIcon(QImage()), std::nullopt);
}

TEST(AppTint, AnAppWithoutIconTakesTheAccentAndKeepsIt)
{
    const QColor first(10, 120, 200);
    IslandTheme::useDesktopAccent(first);
    const QString bundleID = QStringLiteral("org.example.NotInstalledAnywhere");
    EXPECT_EQ(AppTint::tint(bundleID, QStringLiteral("Not Installed")), first);

    IslandTheme::useDesktopAccent(QColor(200, 30, 30));
    EXPECT_EQ(AppTint::tint(bundleID, QStringLiteral("Another Name")), first) << "the first answer stays";
    IslandTheme::useDesktopAccent(std::nullopt);
}
