#include "shell/media/FocusActivityView.h"

#include "foundation/Haptics.h"
#include "media/FocusTimerService.h"
#include "shell/kit/CardButton.h"
#include "shell/kit/IslandLabel.h"
#include "shell/PaintCounter.h"
#include "shell/media/TimerRuler.h"
#include "support/RecordingHaptics.h"
#include "support/SettingsFixture.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The focus card on a virtual clock, around a timer of its own.
class FocusActivityViewTest : public ::testing::Test, protected SettingsFixture {
protected:
    FocusActivityViewTest() { Haptics::install(&settings, &haptics); }
    ~FocusActivityViewTest() override { Haptics::install(nullptr, nullptr); }

    // The card as the island builds it each time the focus activity opens.
    FocusActivityView& open()
    {
        view = std::make_unique<FocusActivityView>(timer, scheduler, 1.0);
        view->resize(422, 158);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // The card's button labelled `text`, or its icon button with `accessibleName`.
    void press(const QString& name)
    {
        for (CardButton* button : view->findChildren<CardButton*>()) {
            if (button->isVisible() && (button->text() == name || button->accessibleName() == name)) {
                button->click();
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no button " << name.toStdString();
    }
    // The large digits on show: the chosen length or the time left.
    QString digits() const
    {
        for (const IslandLabel* label : view->findChildren<IslandLabel*>()) {
            if (label->isVisible() && label->text().contains(':')) return label->text();
        }
        return {};
    }
    TimerRuler* ruler() const { return view->findChild<TimerRuler*>(); }
    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.25) {
            scheduler.advance(0.25);
            QApplication::processEvents();
        }
    }

    RecordingHaptics haptics;
    FocusTimerService timer{scheduler};
    std::unique_ptr<FocusActivityView> view;
};

}  // namespace

TEST_F(FocusActivityViewTest, TheChosenLengthStartsAFreshRunAndPauseOrResetBringTheRulerBack)
{
    open();
    ASSERT_TRUE(ruler());
    EXPECT_EQ(ruler()->value(), 25);
    EXPECT_EQ(digits(), "25:00");

    ruler()->setValue(42.3);
    ruler()->settle();
    EXPECT_EQ(timer.total(), 42 * 60) << "the length is stored when the ruler settles";
    open();  // closed and opened again
    EXPECT_EQ(ruler()->value(), 42);
    EXPECT_EQ(digits(), "42:00");

    haptics.performed.clear();
    press("Start Timer");
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(timer.remaining(), 42 * 60);
    EXPECT_EQ(haptics.ticks(), 1);
    EXPECT_TRUE(view->showsRunning());
    EXPECT_EQ(digits(), "42:00");
    run(60);
    EXPECT_EQ(digits(), "41:00");

    press("Pause");
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.remaining(), 41 * 60);
    EXPECT_FALSE(view->showsRunning());
    EXPECT_EQ(ruler()->value(), 42) << "the ruler shows the last chosen length";

    press("Start Timer");
    EXPECT_EQ(timer.remaining(), 42 * 60) << "the card starts afresh, it does not resume";
    run(30);
    press("Reset timer");
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.remaining(), 42 * 60) << "reset restores the full length";
    EXPECT_FALSE(view->showsRunning());
    EXPECT_EQ(haptics.ticks(), 4);

    press("Start Timer");
    run(42 * 60);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(view->showsRunning()) << "a finished run brings the ruler back";
    EXPECT_EQ(digits(), "42:00");

    press("Start Timer");
    timer.reset(15);  // from elsewhere, the home board say
    EXPECT_EQ(ruler()->value(), 15) << "the ruler comes back at the length reset to";
}

TEST_F(FocusActivityViewTest, TheRunningCardRedrawsOnceASecondAndOnlyWhileShown)
{
    open();
    run(5);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "an idle card keeps no timer";

    timer.start(25);
    QApplication::processEvents();
    PaintCounter paints(*view);
    // The timer ticks four times a second; the countdown, its bar and the strip move once.
    int ticksWithPaints = 0;
    for (int tick = 0; tick < 40; ++tick) {
        const int before = paints.count;
        run(0.25);
        ticksWithPaints += paints.count > before;
    }
    EXPECT_EQ(ticksWithPaints, 10);

    view->hide();
    paints.count = 0;
    run(10);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "only the timer's own tick";
}

TEST_F(FocusActivityViewTest, ASidewaysScrollJustAboveTheRulerStillMovesIt)
{
    open();
    const QPointF above(211, 1);  // in the card's padding, 5 points above the ruler
    ASSERT_EQ(view->childAt(above.toPoint()), nullptr);
    QWheelEvent scroll(above, view->mapToGlobal(above), QPoint(-32, 0), QPoint(), Qt::NoButton, Qt::NoModifier,
                       Qt::ScrollUpdate, false);
    QApplication::sendEvent(view.get(), &scroll);
    EXPECT_TRUE(scroll.isAccepted());
    EXPECT_NEAR(ruler()->value(), 30, 1e-9);
    QWheelEvent end(above, view->mapToGlobal(above), QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier, Qt::ScrollEnd,
                    false);
    QApplication::sendEvent(view.get(), &end);
    EXPECT_EQ(timer.total(), 30 * 60);
}
