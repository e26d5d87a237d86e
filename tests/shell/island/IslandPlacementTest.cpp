#include "shell/island/IslandPlacement.h"

#include <gtest/gtest.h>

namespace {

const QRectF kScreen(0, 0, 1512, 982);

ScreenTopArea insetOnly(double inset)
{
    ScreenTopArea area;
    area.topInset = inset;
    return area;
}

}  // namespace

TEST(IslandPlacement, MeasuresTheNotch)
{
    struct Case {
        const char* name;
        ScreenTopArea area;
        bool forceFloating;
        NotchMeasurement expected;  // width, height, notched, attached
    };
    const Case cases[] = {
        {"200 gap", ScreenTopArea::withNotch(kScreen, {200, 38}), false, {204, 38, true, true}},
        {"forced to float", ScreenTopArea::withNotch(kScreen, {200, 38}), true, {204, 38, true, false}},
        {"300 gap", ScreenTopArea::withNotch(kScreen, {300, 38}), false, {224, 38, true, true}},
        {"150 gap", ScreenTopArea::withNotch(kScreen, {150, 38}), false, {188, 38, true, true}},
        {"60 gap is no notch", ScreenTopArea::withNotch(kScreen, {60, 40}), false, {214, 38, false, false}},
        {"shallow inset", ScreenTopArea::withNotch(kScreen, {200, 32}), false, {204, 34, true, true}},
        {"deep inset", ScreenTopArea::withNotch(kScreen, {200, 50}), false, {204, 44, true, true}},
        {"inset without areas", insetOnly(37), false, {214, 37, true, true}},
        {"plain screen", ScreenTopArea{}, false, {214, 38, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IslandPlacement::measure(c.area, c.forceFloating), c.expected) << c.name;
    }
}

TEST(IslandPlacement, PanelHangsFromTheTopCentreAtMost780Wide)
{
    EXPECT_EQ(IslandPlacement::panelFrame(QRect(0, 0, 1512, 982)), QRect(366, 0, 780, 440));
    EXPECT_EQ(IslandPlacement::panelFrame(QRect(100, 50, 700, 500)), QRect(100, 50, 700, 440));
    EXPECT_EQ(IslandPlacement::panelFrame(QRect(-1920, 0, 1920, 1080)), QRect(-1350, 0, 780, 440));
}

TEST(IslandPlacement, IslandIsCentredShiftedTowardsTheWiderFlankAndFloatsBelowTheTop)
{
    const QSizeF size(300, 34);
    const double floating = IslandPlacement::topGap(false, false);
    EXPECT_EQ(IslandPlacement::islandRect(kScreen, size, 0, IslandPlacement::topGap(true, false)),
              QRectF(606, 0, 300, 34));
    EXPECT_EQ(IslandPlacement::islandRect(kScreen, size, 0, floating), QRectF(606, 8, 300, 34));
    EXPECT_EQ(IslandPlacement::topGap(false, true), 0) << "hangs from a bar";

    const double shift = IslandPlacement::flankShift(island::FlankWidths{40, 100});
    EXPECT_EQ(shift, 30);
    EXPECT_EQ(IslandPlacement::islandRect(kScreen, size, shift, 0), QRectF(636, 0, 300, 34));
    EXPECT_EQ(IslandPlacement::flankShift(std::nullopt), 0);
}

TEST(IslandPlacement, HangsBelowABarAlongTheTopOnly)
{
    const QRect screen(0, 0, 1512, 982);
    struct Case {
        const char* name;
        QRect usable;
        bool attached;
        int top;  // of the hanging area
    };
    const Case cases[] = {
        {"no bar", screen, false, 0},
        {"GNOME's top bar", QRect(0, 32, 1512, 950), false, 32},
        {"a bar at the bottom", QRect(0, 0, 1512, 940), false, 0},
        {"a bar at the left", QRect(48, 0, 1464, 982), false, 0},
        {"a notch is the screen's top", QRect(0, 32, 1512, 950), true, 0},
        {"a usable area off the centre", QRect(800, 32, 712, 950), false, 0},
        {"a usable area below the middle", QRect(0, 600, 1512, 382), false, 0},
    };
    for (const Case& c : cases) {
        const QRect area = IslandPlacement::hangingArea(screen, c.usable, c.attached);
        EXPECT_EQ(area, QRect(0, c.top, 1512, 982 - c.top)) << c.name;
    }
    // On a second screen, at its own top.
    EXPECT_EQ(IslandPlacement::hangingArea(QRect(1512, 100, 1920, 1080), QRect(1512, 127, 1920, 1053), false),
              QRect(1512, 127, 1920, 1053));
}

TEST(IslandPlacement, HoverAndClickAreasSurroundTheIsland)
{
    const QRectF island(653, 0, 214, 34);
    const QRectF hover = IslandPlacement::hoverArea(island);
    const QPointF middle(0, island.center().y());
    EXPECT_TRUE(hover.contains(QPointF(island.left() - 9, 0) + middle));
    EXPECT_FALSE(hover.contains(QPointF(island.left() - 11, 0) + middle));
    EXPECT_EQ(hover, QRectF(643, -8, 234, 50));

    const QRectF click = IslandPlacement::clickArea(island);
    EXPECT_TRUE(click.contains(QPointF(island.right() + 3, island.center().y())));
    EXPECT_FALSE(click.contains(QPointF(island.right() + 5, island.center().y())));
}

TEST(IslandPlacement, ReadsASimulatedNotch)
{
    EXPECT_EQ(IslandPlacement::parseSimulatedNotch(u"200x32"), QSizeF(200, 32));
    EXPECT_EQ(IslandPlacement::parseSimulatedNotch(u" 180 X 38 "), QSizeF(180, 38));
    for (const char16_t* bad : {u"", u"200", u"x32", u"0x32", u"200x0", u"-200x32", u"200x32x1", u"9999x32", u"200x101",
                                u"200.5x32", u"wide"}) {
        EXPECT_EQ(IslandPlacement::parseSimulatedNotch(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();
    }
}
