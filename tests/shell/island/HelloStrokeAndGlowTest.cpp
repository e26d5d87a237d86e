#include "shell/island/HelloStroke.h"
#include "shell/island/OnboardingGlow.h"
#include "shell/kit/IslandTheme.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <QPaintEvent>

#include <QCoreApplication>

#include <cmath>

namespace {

TEST(HelloStrokeTest, KeepsItsProportionsCentredInAnOddFrame)
{
    for (const QRectF frame : {QRectF(0, 0, 150, 40), QRectF(10, 20, 400, 40), QRectF(0, 0, 100, 300)}) {
        const QRectF bounds = HelloStroke::path(frame).controlPointRect();
        const double s = HelloStroke::scale(frame);
        EXPECT_DOUBLE_EQ(s, std::min(frame.height() / 93.89, frame.width() / 283.93));
        // The word's own box (its vertices) is centred; the curve stays close to it.
        const QRectF word = HelloStroke::path(frame).boundingRect();
        EXPECT_NEAR(word.center().x(), frame.center().x(), 3 * s + 0.5);
        EXPECT_LE(bounds.width(), 300 * s);
        EXPECT_NEAR(word.width() / word.height(),
                    HelloStroke::path(QRectF(0, 0, 283.93, 93.89)).boundingRect().width() /
                        HelloStroke::path(QRectF(0, 0, 283.93, 93.89)).boundingRect().height(),
                    1e-6);
        EXPECT_NEAR(HelloStroke::lineWidth(frame), 9.5 * s, 1e-9);
    }
}

TEST(HelloStrokeTest, IsTrimmedByLength)
{
    const QRectF frame(0, 0, 150, 40);
    const double whole = HelloStroke::path(frame).length();
    EXPECT_NEAR(HelloStroke::trimmed(frame, 1).length(), whole, whole * 0.001);
    EXPECT_NEAR(HelloStroke::trimmed(frame, 0.5).length(), whole / 2, whole * 0.01);
    EXPECT_NEAR(HelloStroke::trimmed(frame, 0.13).length(), whole * 0.13, whole * 0.01);
    EXPECT_EQ(HelloStroke::trimmed(frame, 0).length(), 0);
    EXPECT_EQ(HelloStroke::path(frame).elementCount(), 1 + 21 * 3) << "21 cubic segments";
}

TEST(HelloStrokeTest, TheGreetingWritesShowsItsLineAndClearsBeforeThePeekEnds)
{
    EXPECT_EQ(GreetingMoment::at(0.3).drawn, 0) << "nothing in the first 0.35 s";
    EXPECT_GT(GreetingMoment::at(1.5).drawn, 0);
    EXPECT_LT(GreetingMoment::at(1.5).drawn, 1);
    EXPECT_DOUBLE_EQ(GreetingMoment::at(2.7).drawn, 1);
    EXPECT_EQ(GreetingMoment::at(2.5).line, 0);
    EXPECT_DOUBLE_EQ(GreetingMoment::at(3.5).line, 1);
    EXPECT_NEAR(GreetingMoment::at(4.5).drawn, 0, 1e-9);
    EXPECT_NEAR(GreetingMoment::at(4.5).line, 0, 1e-9);
}

TEST(OnboardingGlowTest, TheEmbersAreAFunctionOfTheTime)
{
    const QColor brand = IslandTheme::brand();
    const auto first = OnboardingGlow::embers(812345.25, 340, brand);
    const auto again = OnboardingGlow::embers(812345.25, 340, brand);
    for (int i = 0; i < OnboardingGlow::kEmberCount; ++i) {
        EXPECT_EQ(first[i].centre, again[i].centre);
        EXPECT_EQ(first[i].colour, again[i].colour);
        EXPECT_GE(first[i].diameter, 1);
        EXPECT_LT(first[i].diameter, 2.2);
        EXPECT_GE(first[i].centre.y(), 4);
        EXPECT_LE(first[i].centre.y(), 4 + 130);
        EXPECT_LE(first[i].colour.alphaF(), 0.5);
    }
    EXPECT_NE(OnboardingGlow::embers(812346, 340, brand)[0].centre, first[0].centre) << "they move";
    // The streams: a fraction in [0, 1), the same for the same word and ember.
    for (std::uint64_t i = 0; i < 64; ++i) {
        const double r = OnboardingGlow::fraction(0x7EB08EDA39C9CB72ULL, i);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
    }
    // The tint runs from the brand colour to white.
    EXPECT_EQ(OnboardingGlow::mixOKLab(brand, Qt::white, 0).rgb(), brand.rgb());
    EXPECT_EQ(OnboardingGlow::mixOKLab(brand, Qt::white, 1).rgb(), QColor(Qt::white).rgb());
}

TEST(OnboardingGlowTest, IntensityAndSizes)
{
    struct Case {
        double flare, wash, lobe, embers;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0.2, 0.32, 1}, Case{2, 0.4, 0.55, 1}}) {
        EXPECT_DOUBLE_EQ(OnboardingGlow::washOpacity(c.flare), c.wash);
        EXPECT_DOUBLE_EQ(OnboardingGlow::lobeOpacity(c.flare), c.lobe);
        EXPECT_DOUBLE_EQ(OnboardingGlow::emberOpacity(c.flare), c.embers);
    }
    const auto wide = OnboardingGlow::geometry(300);
    EXPECT_DOUBLE_EQ(wide.width, 720);
    EXPECT_DOUBLE_EQ(wide.lobeWidth, 375);
    EXPECT_DOUBLE_EQ(wide.emberWidth, 510);
    const auto narrow = OnboardingGlow::geometry(200);
    EXPECT_DOUBLE_EQ(narrow.width, 600);
    EXPECT_DOUBLE_EQ(narrow.emberWidth, 340);
}

TEST(OnboardingGlowTest, TheFlareFollowsItsTransition)
{
    using Transition = OnboardingGlow::Flare::Transition;
    OnboardingGlow::Flare flare(1);
    flare.moveTo(2, Transition::easeOut(0.5));
    EXPECT_DOUBLE_EQ(flare.value(), 1) << "it starts where it was";
    EXPECT_TRUE(flare.step(0.25));
    EXPECT_GT(flare.value(), 1.5) << "easing out, it is past half way at half time";
    EXPECT_LT(flare.value(), 2);

    // A new level mid-way starts from where the flare got to.
    const double reached = flare.value();
    flare.moveTo(0, Transition::easeOut(1.6));
    EXPECT_DOUBLE_EQ(flare.value(), reached);
    EXPECT_TRUE(flare.step(1.59));
    EXPECT_FALSE(flare.step(0.02));
    EXPECT_DOUBLE_EQ(flare.value(), 0);

    flare.moveTo(1, Transition::onSpring(Springs::settle(0.4)));
    EXPECT_TRUE(flare.step(0.05));
    EXPECT_GT(flare.value(), 0);
    EXPECT_LT(flare.value(), 1);
    for (int frame = 0; frame < 300 && flare.step(1.0 / 60); ++frame) {
    }
    EXPECT_FALSE(flare.isMoving());
    EXPECT_DOUBLE_EQ(flare.value(), 1);

    flare.moveTo(0.3, Transition::jump());
    EXPECT_DOUBLE_EQ(flare.value(), 0.3);
    EXPECT_FALSE(flare.isMoving());
}

TEST(OnboardingGlowTest, TheDrawnGlowFlaresAndFadesThroughTheCelebration)
{
    AppModelHarness h;
    h.model.greetings().setOnboardingProgress(0.8);
    OnboardingGlowView glow(h.model, nullptr);
    glow.show();
    h.model.greetings().celebrateOnboardingSetup();
    EXPECT_DOUBLE_EQ(glow.flare(), 1) << "the flare eases up rather than jumping";
    h.advance(0.25);
    EXPECT_GT(glow.flare(), 1.5);
    EXPECT_LT(glow.flare(), 2);
    h.advance(0.3);
    EXPECT_DOUBLE_EQ(glow.flare(), 2);
    h.advance(0.3 + 0.8);  // the fade began at 0.85 s
    EXPECT_GT(glow.flare(), 0);
    EXPECT_LT(glow.flare(), 1);
    h.advance(1);
    EXPECT_DOUBLE_EQ(glow.flare(), 0);
}

// The wash and the lobe breathe slowly; the embers move every frame and repaint their own
// circles, not the glow.
TEST(OnboardingGlowTest, BetweenBreathsAFrameRepaintsTheEmbersAlone)
{
    AppModelHarness h;
    h.model.greetings().setOnboardingProgress(0.8);
    OnboardingGlowView glow(h.model, nullptr);
    glow.resize(600, int(OnboardingGlowView::kHeight));
    glow.fadeIn();
    for (int frame = 0; frame < 120; ++frame) {
        h.advance(1.0 / 60);
        QCoreApplication::processEvents();
    }

    struct Paints final : QObject {
        int whole = 0;
        int partial = 0;
        long long partialArea = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint) return false;
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            if (region.boundingRect() == static_cast<QWidget*>(watched)->rect()) {
                ++whole;
            } else {
                ++partial;
                for (const QRect& r : region) partialArea += qint64(r.width()) * r.height();
            }
            return false;
        }
    } paints;
    glow.installEventFilter(&paints);
    for (int frame = 0; frame < 60; ++frame) {
        h.advance(1.0 / 60);
        QCoreApplication::processEvents();
    }
    EXPECT_LE(paints.whole, 16) << "the breath, 15 times a second";
    EXPECT_GE(paints.partial, 40);
    const long long area = qint64(glow.width()) * glow.height();
    EXPECT_LT(paints.partialArea / std::max(paints.partial, 1), area / 20);
}

}  // namespace
