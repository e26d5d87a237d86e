#include "shell/peek/PeekActivityView.h"

#include "sensing/DeviceConnectionSnapshot.h"
#include "shell/island/CompactFlanks.h"
#include "shell/stage/IslandRootView.h"
#include "shell/island/ModelFlanks.h"
#include "shell/peek/HudVisuals.h"
#include "shell/kit/ArtworkView.h"
#include "shell/kit/EqualiserBars.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/MorphIn.h"
#include "foundation/SpringAnimator.h"
#include "shell/PaintCounter.h"
#include "shell/peek/SmoothSystemSlider.h"
#include "shell/peek/SystemHUDPeekView.h"
#include "support/PassFrames.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScopeGuard>

using island::IslandActivity;

namespace {

class PeekActivityViewTest : public ::testing::Test {
protected:
    PeekActivityViewTest()
    {
        h.settings.setSoundDuration(30);
        h.settings.setConnectivityDuration(30);
        h.settings.setBatteryDuration(30);
    }

    PeekActivityView& makeView(double settle = 0.5)
    {
        view.reset(IslandRootView::peekView(h.model, flanks));
        view->resize(420, 74);
        view->show();
        pass(settle);
        return *view;
    }
    void pass(double seconds) { passFrames(h, seconds); }
    SystemHUDPeekView* hud() const { return dynamic_cast<SystemHUDPeekView*>(view->body()); }
    template <typename Side>
    Side* right() const
    {
        return hud() ? dynamic_cast<Side*>(hud()->flanks()->rightSide()) : nullptr;
    }
    template <typename Side>
    Side* left() const
    {
        return hud() ? dynamic_cast<Side*>(hud()->flanks()->leftSide()) : nullptr;
    }
    void device(bool connected, const char* symbol = "keyboard")
    {
        h.model.handleDeviceConnection({QStringLiteral("Desk Keyboard"), connected, QString::fromLatin1(symbol)});
    }

    AppModelHarness h;
    ModelFlanks flanks{h.model};
    std::unique_ptr<PeekActivityView> view;
};

}  // namespace

TEST_F(PeekActivityViewTest, AVolumePeekExtendedByPressesKeepsItsSliderGlidingAndAClearedPeekStaysDrawn)
{
    h.settings.setSoundDuration(4);
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.4, false);
    makeView();
    auto* slider = right<SmoothSystemSlider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->renderedValue(), 0.4);

    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false);
    EXPECT_EQ(right<SmoothSystemSlider>(), slider);  // the same bar, animating
    pass(0.03);
    EXPECT_GT(slider->renderedValue(), 0.4);
    EXPECT_LT(slider->renderedValue(), 0.5);
    pass(1);
    EXPECT_DOUBLE_EQ(slider->renderedValue(), 0.5);

    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 1.0, true);
    pass(0.08);
    EXPECT_GT(slider->edgeBounce(), 1.05);

    // The island shrinking back keeps drawing the last peek, not an empty card.
    pass(4);
    EXPECT_FALSE(h.model.transientActivity());
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(view->shown()->kind, IslandActivity::volume);
}

TEST_F(PeekActivityViewTest, ABatteryPeekShowsItsPercentageAndNoPeekShowsTheReadyCard)
{
    {
        const std::unique_ptr<PeekActivityView> ready(IslandRootView::peekView(h.model, flanks));
        EXPECT_FALSE(ready->shown());
        EXPECT_EQ(ready->layout(), PeekActivityView::Layout::card);
    }
    h.model.presentTransient({.kind = IslandActivity::battery,
                              .title = "Power connected",
                              .subtitle = "Charging",
                              .value = 0.155,
                              .symbol = "bolt.fill",
                              .force = true,
                              .duration = 30});
    makeView();
    ASSERT_NE(hud(), nullptr);
    auto* value = hud()->flanks()->rightSide();
    ASSERT_NE(value, nullptr);
    EXPECT_GT(value->sizeHint().width(), 30);  // "16%" and the symbol
}

TEST_F(PeekActivityViewTest, AConnectedDeviceTurnsInFillsItsRingAndGrowsAStripWhenItsLevelsArrive)
{
    h.batteryReader.answers.push_back(DeviceBatteryDetails{{}, {}, {}, 64, {}});
    device(true);
    makeView(0);
    auto* symbol = left<SpinningDeviceSymbol>();
    auto* ring = right<ConnectRing>();
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(symbol->rotation(), SpinningDeviceSymbol::startRotation);
    pass(0.15);
    EXPECT_LT(symbol->rotation(), -20);     // still turning in
    EXPECT_DOUBLE_EQ(ring->progress(), 0);  // the ring waits 0.2 s
    EXPECT_EQ(hud()->strip(), nullptr);
    pass(0.3);
    EXPECT_GT(ring->progress(), 0);

    pass(3);
    EXPECT_NEAR(symbol->rotation(), 0, 1e-6);
    EXPECT_NEAR(ring->progress(), 0.64, 1e-6);
    ASSERT_NE(hud()->strip(), nullptr);
    EXPECT_EQ(hud()->strip()->entries().size(), 1);
    EXPECT_EQ(hud()->strip()->entries().first().symbol, "battery.50percent");
    // The flanks give the strip its 32 points at the bottom.
    EXPECT_EQ(hud()->flanks()->height(), view->height() - 32);
    EXPECT_EQ(hud()->strip()->geometry().top(), view->height() - 32);
    EXPECT_EQ(h.model.islandExtraHeight(), 32);
}

TEST_F(PeekActivityViewTest, ADeviceThatLeavesDuringItsPeekStandsStillAndSaysSo)
{
    device(true, "airpodspro");
    makeView();
    ASSERT_NE(right<ConnectRing>(), nullptr);
    device(false);
    auto* symbol = left<SpinningDeviceSymbol>();
    ASSERT_NE(symbol, nullptr);
    EXPECT_DOUBLE_EQ(symbol->rotation(), 0);
    auto* label = right<IslandLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Disconnected");
}

TEST_F(PeekActivityViewTest, TheAirDropStatusFollowsTheTransfersPhaseInPlace)
{
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/complete failed.txt")};
    h.model.showAirDropHUD({AirDropPhase::sending(), files});
    makeView();
    auto* status = right<AirDropCompactStatus>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->mark(), HudRules::AirDropMark::spinner);
    EXPECT_TRUE(status->isSpinning());

    h.model.showAirDropHUD({AirDropPhase::completed(), files});
    EXPECT_EQ(right<AirDropCompactStatus>(), status);
    EXPECT_EQ(status->mark(), HudRules::AirDropMark::complete);
    pass(0.1);
    EXPECT_FALSE(status->isSpinning());

    h.model.showAirDropHUD({AirDropPhase::failed("The transfer could not complete"), files});
    EXPECT_EQ(status->mark(), HudRules::AirDropMark::failed);
}

TEST_F(PeekActivityViewTest, ASettledHudPeekPaintsNothingAndTicksNothing)
{
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.62, true);
    makeView();
    pass(2);
    PaintCounter paints(*view);
    const std::size_t pending = h.scheduler.pendingCount();  // the peek's own end
    pass(5);
    EXPECT_EQ(paints.count, 0);
    EXPECT_LE(pending, 1u);
    EXPECT_EQ(h.scheduler.pendingCount(), pending);
}

// The island's size changes while a peek's body is being made (its sides are measured as it is
// made), and the island's window may paint then: through the morph of the content that holds
// the peek, that paint lays the peek view out. It must find a whole body, the first one as well
// as one that replaces another.
TEST_F(PeekActivityViewTest, AViewLaidOutWhileItsBodyIsBeingMadeFindsAWholeBody)
{
    QWidget host;
    host.resize(420, 74);
    host.show();
    const auto viewGoesFirst = qScopeGuard([&] { view.reset(); });  // the host would delete it
    // The host grows into place, its picture taken afresh at every paint.
    const auto morph = [&] {
        new MorphIn(host, 0.8, QPointF(0.5, 0), Springs::settle(1), h.scheduler);
        pass(0.05);
    };
    QPointer<QWidget> replaced;  // the body a rebuild replaces
    QWidget* replacedAddress = nullptr;
    int paints = 0;
    QObject::connect(&h.model, &AppModel::islandDimensionsChanged, &host, [&] {
        ++paints;
        if (replacedAddress && replaced.isNull()) {
            EXPECT_NE(view->body(), replacedAddress) << "the view still holds a body it deleted";
        }
        host.repaint();
    });

    device(true);
    morph();
    view.reset(IslandRootView::peekView(h.model, flanks, &host));
    EXPECT_GT(paints, 0);
    view->resize(420, 74);
    view->show();
    pass(0.5);

    h.model.presentTransient({.kind = IslandActivity::system,
                              .title = "Download finished",
                              .subtitle = "report.pdf",
                              .force = true,
                              .duration = 30});
    pass(0.5);
    ASSERT_EQ(view->layout(), PeekActivityView::Layout::card);
    replaced = view->body();
    replacedAddress = view->body();
    const int before = paints;
    morph();
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.4, false);
    EXPECT_GT(paints, before);
    ASSERT_NE(hud(), nullptr);
    EXPECT_TRUE(replaced.isNull());
}

TEST_F(PeekActivityViewTest, AMediaPeekShowsTheCoverAndBarsThatFollowPlayAndPause)
{
    MediaState playing;
    playing.title = "Song";
    playing.duration = 100;
    playing.playbackRate = 1;
    playing.artwork = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    playing.artwork.fill(Qt::red);
    h.model.services().media().setState(playing);
    h.model.handleMediaChange({playing, true});
    makeView();
    ASSERT_EQ(view->layout(), PeekActivityView::Layout::hud);
    const auto* cover = left<ArtworkView>();
    auto* bars = right<EqualiserBars>();
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(cover->image(), playing.artwork);
    EXPECT_TRUE(bars->active());

    MediaState paused = playing;
    paused.playbackRate = 0;
    h.model.services().media().setState(paused);
    EXPECT_FALSE(bars->active());
}
