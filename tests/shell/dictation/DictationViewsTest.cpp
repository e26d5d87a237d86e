#include "shell/dictation/DictationViews.h"

#include "core/AppServices.h"
#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "foundation/VirtualScheduler.h"
#include "shell/kit/FrameTicker.h"
#include "platform/AccessibleText.h"
#include "platform/fakes/FakeAccessibleText.h"
#include "platform/TextTyping.h"
#include "platform/fakes/FakeTextTyping.h"
#include "skins/FrontmostAppMonitor.h"
#include "shell/island/ModelFlanks.h"
#include "support/AppModelHarness.h"
#include "support/SettingsFixture.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

TEST(AmplitudeWaveform, DrawsTheNewestLevelsRightmostAndNeverFlat)
{
    EXPECT_EQ(AmplitudeWaveform::normalized({}, 20), QList<double>(20, 0.0));
    QList<double> history;
    for (int i = 0; i < 110; ++i) history.append(i / 110.0);
    EXPECT_EQ(AmplitudeWaveform::normalized(history, 44), history.mid(66));
    EXPECT_EQ(AmplitudeWaveform::normalized({0.3, 0.4}, 4), (QList<double>{0, 0, 0.3, 0.4}));
    EXPECT_EQ(AmplitudeWaveform::barHeight(0.5, 15), 7.5);
    EXPECT_EQ(AmplitudeWaveform::barHeight(0.1, 15), 2);
    EXPECT_EQ(AmplitudeWaveform::barHeight(1.5, 20), 30);
    EXPECT_EQ(AmplitudeWaveform::barCountFor(100, 2, 2), 25);
    EXPECT_EQ(AmplitudeWaveform::barCountFor(20, 2, 2), 8);
}

TEST(AmplitudeWaveform, ANewHistoryMovesTheBarsLinearlyOverNinetyMillisecondsThenRests)
{
    VirtualScheduler scheduler;
    AmplitudeWaveform waveform(scheduler, {4, 2, 2, 20, Qt::white, false});
    waveform.resize(waveform.sizeHint());
    waveform.show();
    EXPECT_EQ(waveform.drawnHeights(), QList<double>(4, 2.0));

    waveform.setLevels({0.1, 0.5, 1.0, 0.2});
    EXPECT_EQ(waveform.drawnHeights(), QList<double>(4, 2.0)) << "the move starts where the bars are";
    EXPECT_TRUE(waveform.isAnimating());
    // The change's first frame comes at once, a frame on; two more take it to 3/60 s of 0.09 s.
    scheduler.advance(2.5 * FrameTicker::frameInterval);
    const double share = 3 * FrameTicker::frameInterval / AmplitudeWaveform::moveDuration;
    const QList<double> target{2, 10, 20, 4};
    QList<double> drawn = waveform.drawnHeights();
    ASSERT_EQ(drawn.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(drawn[i], 2 + (target[i] - 2) * share, 1e-9) << "bar " << i;

    // A new history mid-move carries on from there, and lands 0.09 s later, at the frame that
    // follows.
    waveform.setLevels({0.5, 1.0, 0.2, 0.0});
    EXPECT_EQ(waveform.drawnHeights(), drawn);
    scheduler.advance(AmplitudeWaveform::moveDuration + FrameTicker::frameInterval);
    EXPECT_EQ(waveform.drawnHeights(), (QList<double>{10, 20, 4, 2}));
    EXPECT_FALSE(waveform.isAnimating());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no frame timer once the bars rest";

    // A hidden waveform takes a new history at once and ticks no frames.
    waveform.hide();
    waveform.setLevels({1.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(waveform.drawnHeights(), QList<double>(4, 20.0));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ElapsedTimeLabel, CountsFromTheStartAndNeverBelowZero)
{
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(ElapsedTimeLabel::textFor(start, start.addSecs(-3)), "0:00");
    EXPECT_EQ(ElapsedTimeLabel::textFor(start, start.addSecs(65)), "1:05");
    EXPECT_EQ(ElapsedTimeLabel::textFor(start, start.addSecs(3725)), "1:02:05");
}

namespace {

// The panel on a dictation service and a text inserter of its own, its starts counted.
class DictationPanelTest : public ::testing::Test, protected SettingsFixture {
protected:
    TranscriptionService service{scheduler};
    FakeAccessibleText* accessible = new FakeAccessibleText;
    TextInserter inserter{std::make_unique<FakeTextTyping>(), std::unique_ptr<AccessibleText>(accessible)};
    int starts = 0;

    std::unique_ptr<TranscribeActivityView> makePanel()
    {
        auto panel = std::make_unique<TranscribeActivityView>(service, inserter, settings, scheduler,
                                                              DictationActions{.start = [this] { ++starts; }});
        panel->resize(420, 150);
        panel->show();
        return panel;
    }

    void listen()
    {
        service.setLevelHistory(QList<double>(110, 0.5));
        service.setStartedAt(scheduler.clock().wallNow().addSecs(-65));
        service.setListening(true);
    }
};

// The panel as the island makes it, on the model's services: what it says follows the desktop.
class DictationViewsTest : public ::testing::Test {
protected:
    AppModelHarness h;
    TranscriptionService& service = h.model.services().transcription();

    FakeAccessibleText* accessible = new FakeAccessibleText;

    DictationViewsTest()
    {
        h.model.services().textInserter().setBackends(std::make_unique<FakeTextTyping>(),
                                                      std::unique_ptr<AccessibleText>(accessible));
    }

    void listen()
    {
        service.setLevelHistory(QList<double>(110, 0.5));
        service.setStartedAt(h.scheduler.clock().wallNow().addSecs(-65));
        service.setListening(true);
    }
};

}  // namespace

TEST_F(DictationPanelTest, ThePanelShowsEachStateOfTheService)
{
    const std::unique_ptr<TranscribeActivityView> made = makePanel();
    TranscribeActivityView& panel = *made;

    EXPECT_EQ(panel.stateText(), "On device · nothing leaves this computer");
    EXPECT_EQ(panel.transcriptText(), "Click into a text field, press the button, and speak.");
    EXPECT_FALSE(panel.showsWaveform());
    EXPECT_FALSE(panel.showsCopyButton());
    EXPECT_FALSE(panel.recordButton()->isListening());
    EXPECT_EQ(panel.recordButton()->toolTip(), "Start transcribing");

    listen();
    EXPECT_EQ(panel.stateText(), "Listening · nothing leaves this computer");
    EXPECT_EQ(panel.transcriptText(), "Speak — words land at the cursor of the focused text field.");
    EXPECT_TRUE(panel.showsWaveform());
    EXPECT_FALSE(panel.showsCopyButton());
    EXPECT_EQ(panel.recordButton()->toolTip(), "Stop transcribing");

    // The app being typed into is looked up once a second while listening.
    inserter.focusedAppName = [] { return std::optional<QString>("Text Editor"); };
    scheduler.advance(1);
    EXPECT_EQ(panel.stateText(), "Typing into Text Editor");
    settings.setDictationInsertEnabled(false);
    scheduler.advance(1);
    EXPECT_EQ(panel.stateText(), "Listening · nothing leaves this computer");

    service.setErrorMessage(QStringLiteral("Microphone not available: Connection refused"));
    EXPECT_EQ(panel.stateText(), "Microphone not available: Connection refused");

    // Stopped with a long transcript: its last 160 characters, and a copy of all of it.
    const QString transcript = QString(40, u'a') + QString(161, u'b');
    service.setTranscript(transcript);
    panel.recordButton()->click();
    EXPECT_FALSE(service.isListening());
    EXPECT_EQ(panel.transcriptText(), QString(160, u'b'));
    ASSERT_TRUE(panel.showsCopyButton());
    scheduler.advance(2);
    EXPECT_FALSE(panel.showsWaveform());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    panel.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), transcript);
    EXPECT_EQ(starts, 0);
    panel.recordButton()->click();
    EXPECT_EQ(starts, 1) << "the idle record button starts dictation";
}

TEST_F(DictationPanelTest, StartingAndStoppingMoveOnThePanelSpringThenRest)
{
    const std::unique_ptr<TranscribeActivityView> made = makePanel();
    TranscribeActivityView& panel = *made;
    EXPECT_EQ(panel.listeningLevel(), 0);
    EXPECT_FALSE(panel.isAnimating());

    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "starting" : "stopping");
        const double from = listening ? 0 : 1;
        const double to = listening ? 1 : 0;
        if (listening) {
            listen();
        } else {
            panel.recordButton()->click();
        }
        EXPECT_EQ(panel.recordButton()->isListening(), listening) << "the button's meaning changes at once";
        EXPECT_EQ(panel.listeningLevel(), from) << "the look starts where it was";
        EXPECT_TRUE(panel.showsWaveform()) << "shown while it fades in or out";
        EXPECT_EQ(panel.waveform()->opacity(), from);
        EXPECT_TRUE(panel.isAnimating());

        scheduler.advance(6 * FrameTicker::frameInterval);
        const double level = panel.listeningLevel();
        EXPECT_GT(level, 0);
        EXPECT_LT(level, 1);
        EXPECT_DOUBLE_EQ(panel.waveform()->opacity(), level);
        EXPECT_DOUBLE_EQ(panel.recordButton()->look(), level);

        scheduler.advance(2);
        EXPECT_EQ(panel.listeningLevel(), to);
        EXPECT_EQ(panel.recordButton()->look(), to);
        EXPECT_EQ(panel.showsWaveform(), listening);
        EXPECT_FALSE(panel.isAnimating()) << "no frames at rest";
    }

    // Off screen, a change is taken at once and ticks nothing.
    panel.hide();
    listen();
    EXPECT_EQ(panel.listeningLevel(), 1);
    EXPECT_FALSE(panel.isAnimating());
}

TEST_F(DictationViewsTest, TheStateLineAsksForTheFocusedFieldOnlyWhenTheFocusMoves)
{
    TranscribeActivityView panel(service, h.model.services().textInserter(), h.settings, h.scheduler, {});
    panel.resize(420, 150);
    panel.show();
    accessible->app = QStringLiteral("Text Editor");
    listen();
    EXPECT_TRUE(accessible->tracking);
    h.scheduler.advance(10);
    for (const char* words : {"one", "one two", "one two three"}) service.setTranscript(QString::fromLatin1(words));
    EXPECT_EQ(panel.stateText(), "Typing into Text Editor");
    EXPECT_EQ(accessible->lookups, 1);

    accessible->moveFocus(QStringLiteral("Terminal"));
    h.scheduler.advance(1);
    EXPECT_EQ(panel.stateText(), "Typing into Terminal");
    EXPECT_EQ(accessible->lookups, 2);

    // Typing switched off and on while listening: the focus is followed again.
    h.settings.setDictationInsertEnabled(false);
    EXPECT_FALSE(accessible->tracking);
    h.settings.setDictationInsertEnabled(true);
    EXPECT_TRUE(accessible->tracking);
    h.scheduler.advance(5);
    EXPECT_EQ(panel.stateText(), "Typing into Terminal");
    EXPECT_EQ(accessible->lookups, 3);
}

// Without a field on the accessibility bus the target is the app in front, and only while its
// window is the active one: once it closes, or another window without an app, or this app's own,
// takes the front, the panel says nothing is being typed into.
TEST_F(DictationViewsTest, TheTargetIsTheAppInFrontOnlyWhileItsWindowIs)
{
    h.model.services().frontmostApp().start();
    TranscribeActivityView panel(service, h.model.services().textInserter(), h.settings, h.scheduler, {});
    panel.resize(420, 150);
    panel.show();
    const WindowIdentity xterm{"XTerm", "xterm", 4242};
    h.activeWindow.activate(xterm, QStringLiteral("bash"));
    listen();
    EXPECT_EQ(panel.stateText(), "Typing into XTerm");

    const struct {
        const char* front;
        std::optional<WindowIdentity> identity;
    } others[] = {
        {"no window at all", std::nullopt},
        {"a window of no known app", WindowIdentity{}},
        {"this app's own window", WindowIdentity{"Lumeva", "lumeva", qint32(QCoreApplication::applicationPid())}},
    };
    for (const auto& other : others) {
        h.activeWindow.activate(other.identity);
        h.scheduler.advance(1);
        EXPECT_EQ(panel.stateText(), "Listening · nothing leaves this computer") << other.front;
        h.activeWindow.activate(xterm, QStringLiteral("bash"));
        h.scheduler.advance(1);
        EXPECT_EQ(panel.stateText(), "Typing into XTerm") << "back from " << other.front;
    }
}

TEST_F(DictationViewsTest, TranscriptCutsKeepWholeCharacters)
{
    const QString emoji = QString::fromUtf8("👍🏽");  // one character of four units
    const QString shown = TranscribeActivityView::displayTranscript(emoji + QString(160, u'x'), true);
    EXPECT_EQ(shown, QString(160, u'x'));
    const QString withEmoji =
        TranscribeActivityView::displayTranscript(QString(5, u'y') + emoji + QString(159, u'x'), true);
    EXPECT_EQ(withEmoji, emoji + QString(159, u'x'));
}

TEST_F(DictationViewsTest, TheCompactViewFollowsTheLevelsAndTheClock)
{
    ModelFlanks flanks(h.model);
    CompactTranscribeIslandView compact(service, h.scheduler, flanks, 200);
    compact.resize(420, 32);
    compact.show();
    EXPECT_FALSE(compact.elapsed()->isVisibleTo(&compact));
    listen();
    EXPECT_TRUE(compact.elapsed()->isVisibleTo(&compact));
    EXPECT_EQ(compact.elapsed()->text(), "1:05");
    h.scheduler.advance(1);
    EXPECT_EQ(compact.elapsed()->text(), "1:06");
    EXPECT_EQ(compact.waveform()->style().barCount, 20);
    EXPECT_EQ(compact.accessibleName(), "Transcribing");
}
