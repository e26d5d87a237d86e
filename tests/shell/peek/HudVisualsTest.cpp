#include "shell/peek/HudVisuals.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/KitRendering.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// How many pixels of one image row are close to `colour`.
int runOf(const QImage& image, int y, const QColor& colour)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += near(colourAt(image, x, y), colour, 40) ? 1 : 0;
    return n;
}

}  // namespace

TEST(HudVisuals, TheStripDrawsLevelBarsOrPercentagesAsTheSettingSaysAtOnce)
{
    SettingsFixture f;
    f.settings.setShowPercentages(false);
    BatteryComponentsStrip strip(DeviceBatteryDetails{80, {}, 15, {}, {}}, f.settings);
    strip.resize(300, 32);
    ASSERT_EQ(strip.entries().size(), 2);

    const auto frames = strip.entryFrames(strip.rect());
    ASSERT_EQ(frames.size(), 2);
    EXPECT_DOUBLE_EQ(frames[0].level.width(), 26);  // the track
    EXPECT_NEAR(frames[1].art.left() - frames[0].level.right(), BatteryComponentsStrip::entrySpacing, 1e-9);
    // Centred over the strip, above its 6-point bottom padding.
    EXPECT_NEAR(frames[0].art.left() - 0, 300 - frames[1].level.right(), 1e-9);
    EXPECT_NEAR(frames[0].art.center().y(), (32 - 6) / 2.0, 1e-9);

    const QImage bars = rendered(strip);
    const int row = static_cast<int>(frames[0].level.center().y());
    EXPECT_NEAR(runOf(bars, row, IslandTheme::systemRed()), 4, 1);  // 15 % of 26, in red
    EXPECT_GE(runOf(bars, row, IslandTheme::white(0.8)), 18);       // 80 % of 26, in white

    f.settings.setShowPercentages(true);
    const auto texts = strip.entryFrames(strip.rect());
    EXPECT_NEAR(texts[0].level.width(),
                IslandLabel::fixedDigitsWidth(IslandLabel::font(13, QFont::DemiBold), QStringLiteral("80%")), 1e-9);
}

TEST(HudVisuals, DigitsSetInFixedCellsKeepOneWidth)
{
    const QFont font = IslandLabel::font(12, QFont::DemiBold);
    const double ones = IslandLabel::fixedDigitsWidth(font, QStringLiteral("11%"));
    EXPECT_DOUBLE_EQ(ones, IslandLabel::fixedDigitsWidth(font, QStringLiteral("88%")));
    EXPECT_DOUBLE_EQ(IslandLabel::fixedDigitsWidth(font, QStringLiteral("11:11")),
                     IslandLabel::fixedDigitsWidth(font, QStringLiteral("40:08")));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
}

TEST(HudVisuals, TheEarbudsRockBetweenTheirTurnsAndATurnShowsTheNearSideLarger)
{
    const std::pair<double, double> rock[] = {{0, -24}, {1, 0}, {2, 24}, {3, 0}, {4, -24}, {6, 24}};
    for (const auto& [seconds, degrees] : rock) EXPECT_NEAR(BudsPairArt::rockAngle(seconds), degrees, 1e-6) << seconds;

    const QRectF frame(0, 0, 20, 20);
    EXPECT_TRUE(turnAboutVerticalAxis(frame, 0, 0.45).isIdentity());
    const QTransform turned = turnAboutVerticalAxis(frame, 40, 0.45);
    const QLineF leftEdge(turned.map(QPointF(0, 0)), turned.map(QPointF(0, 20)));
    const QLineF rightEdge(turned.map(QPointF(20, 0)), turned.map(QPointF(20, 20)));
    EXPECT_NE(leftEdge.length(), rightEdge.length());                                 // one side comes nearer
    EXPECT_LT(turned.map(QPointF(20, 10)).x() - turned.map(QPointF(0, 10)).x(), 20);  // and it narrows
    EXPECT_NEAR(turned.map(QPointF(10, 10)).x(), 10, 1e-9);                           // about its centre
}

TEST(HudVisuals, AnInactiveDeviceArtSettlesFaintAndTheRingFillsAfterItsDelay)
{
    VirtualScheduler scheduler;
    DeviceArtEntrance connected(scheduler, true, [] {});
    DeviceArtEntrance left(scheduler, false, [] {});
    EXPECT_DOUBLE_EQ(left.opacity(), 0);
    EXPECT_DOUBLE_EQ(left.scale(), 0.86);
    for (int frame = 0; frame < 180; ++frame) scheduler.advance(FrameTicker::frameInterval);
    EXPECT_DOUBLE_EQ(connected.opacity(), 1);
    EXPECT_DOUBLE_EQ(left.opacity(), 0.4);
    EXPECT_DOUBLE_EQ(left.scale(), 1);

    const std::pair<double, double> targets[] = {{0.05, 0.12}, {1.4, 1}, {0.5, 0.5}};
    for (const auto& [target, fill] : targets) {
        ConnectRing ring(scheduler, target);
        scheduler.advance(ConnectRing::delay - 0.01);
        EXPECT_DOUBLE_EQ(ring.progress(), 0) << target;
        for (int frame = 0; frame < 180; ++frame) scheduler.advance(FrameTicker::frameInterval);
        EXPECT_NEAR(ring.progress(), fill, 1e-6) << target;
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
