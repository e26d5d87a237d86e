#include "support/FakeSpeechEngine.h"
#include "dictation/PocketSphinxEngine.h"
#include "dictation/TranscriptionService.h"
#include "foundation/VirtualScheduler.h"
#include "platform/AudioCapture.h"
#include "platform/fakes/FakeAudioCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The service on a scripted recogniser and microphone.
struct Dictation {
    VirtualScheduler scheduler;
    FakeSpeechEngine* engine = new FakeSpeechEngine;
    FakeAudioCapture* capture = new FakeAudioCapture;
    TranscriptionService service{scheduler, std::unique_ptr<SpeechEngine>(engine),
                                 std::unique_ptr<AudioCapture>(capture)};
    QList<TranscriptionSnapshot> snapshots;
    QStringList finals;

    Dictation()
    {
        QObject::connect(&service, &TranscriptionService::updated,
                         [this](const TranscriptionSnapshot& snapshot) { snapshots.append(snapshot); });
        service.onFinalizedText = [this](const QString& text) { finals.append(text); };
        service.currentLocale = [] { return QStringLiteral("en-US"); };
    }

    FakeSpeechTranscriber& transcriber() { return *engine->last(); }

    void startListening()
    {
        service.requestAccessAndStart();
        capture->open();
        transcriber().answerStart();
        ASSERT_TRUE(service.isListening());
    }

    // The state stop() leaves, with nothing of the run left running.
    void expectStopped()
    {
        EXPECT_FALSE(service.isListening());
        EXPECT_FALSE(service.isPreparing());
        EXPECT_FALSE(capture->running);
        EXPECT_EQ(service.level(), 0);
        EXPECT_TRUE(service.levelHistory().isEmpty());
        EXPECT_EQ(service.startedAt(), std::nullopt);
        // Every recogniser is let go, or only finishes the phrase its audio ended in.
        for (const auto& made : engine->made) {
            if (made) {
                EXPECT_TRUE(made->cancelled || made->inputFinished);
            }
        }
    }
};

QByteArray constantSamples(double amplitude, int count = 1024)
{
    std::vector<std::int16_t> samples(count, std::int16_t(std::lround(amplitude * 32768.0)));
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(count * 2));
}

}  // namespace

void PrintTo(const SpeechLocale& locale, std::ostream* out)
{
    *out << locale.identifier.toStdString() << (locale.installed ? " (installed)" : "");
}

TEST(TranscriptionService, ResolvesTheLocaleFromTheSettingTheSystemAndTheLanguage)
{
    struct Case {
        QStringList supported;
        QString setting;
        QString current;
        QString expected;
    };
    const QList<Case> cases{
        {{"en-US", "fr-FR"}, "fr-FR", "en-US", "fr-FR"},
        {{"en-US", "en-GB"}, "", "en-GB", "en-GB"},
        {{"en-US", "en-AU"}, "", "en-GB", "en-US"},       // the first of the same language
        {{"en-AU", "en-US"}, "de-DE", "en-GB", "en-AU"},  // a setting not offered is passed over
        {{"fr-FR"}, "", "ja-JP", "en-US"},
        {{}, "fr-FR", "fr-FR", "en-US"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranscriptionService::resolveLocale(c.supported, c.setting, c.current), c.expected)
            << c.supported.join(',').toStdString() << " / " << c.setting.toStdString();
    }

    Dictation d;
    d.engine->supported = d.engine->installed = {"en-US", "fr-FR"};
    d.service.preferredLocale = [] { return QStringLiteral("fr-FR"); };
    d.service.requestAccessAndStart();
    EXPECT_EQ(d.transcriber().locale, "fr-FR");
    EXPECT_EQ(d.capture->sampleRate, 16000);
    EXPECT_EQ(d.capture->framesPerBuffer, 1024);
}

TEST(TranscriptionService, FinalsAppendAsTheyComeAndInterimTextIsReplaced)
{
    Dictation d;
    d.startListening();
    EXPECT_EQ(d.snapshots.last(), (TranscriptionSnapshot{true, "", 0}));

    d.transcriber().give("Hel", false);
    EXPECT_EQ(d.service.transcript(), "Hel");
    d.transcriber().give("Hello", true);
    d.transcriber().give(" wor", false);
    EXPECT_EQ(d.service.transcript(), "Hello wor");
    d.transcriber().give(" world", true);
    d.transcriber().give("again", true);  // no separator of its own
    EXPECT_EQ(d.service.transcript(), "Hello worldagain");
    EXPECT_EQ(d.finals, (QStringList{"Hello", " world", "again"}));

    const qsizetype published = d.snapshots.size();
    d.transcriber().give(" maybe", false);
    d.transcriber().give("", true);  // takes back the interim text, is not typed
    EXPECT_EQ(d.service.transcript(), "Hello worldagain");
    EXPECT_EQ(d.finals.size(), 3);
    EXPECT_EQ(d.snapshots.size(), published + 2);

    d.service.stop();
    EXPECT_EQ(d.service.transcript(), "Hello worldagain");  // stays to be copied
    d.expectStopped();
    EXPECT_TRUE(d.transcriber().inputFinished);

    // A stop while idle does nothing at all.
    const qsizetype afterStop = d.snapshots.size();
    d.service.stop();
    EXPECT_EQ(d.snapshots.size(), afterStop);

    // The next run starts empty once it listens.
    d.startListening();
    EXPECT_EQ(d.service.transcript(), "");
}

TEST(TranscriptionService, AStopFinishesThePhraseBeingSpokenAndDeliversIt)
{
    Dictation d;
    d.startListening();
    d.transcriber().give("Hello", true);
    d.transcriber().give(" wor", false);
    d.service.stop();
    d.expectStopped();
    QPointer<FakeSpeechTranscriber> last = &d.transcriber();
    EXPECT_TRUE(last->inputFinished);
    ASSERT_FALSE(last->cancelled);
    EXPECT_EQ(d.service.transcript(), "Hello wor");

    // What was recorded up to the stop still ends its phrase, which is delivered and shown.
    last->give(" world", false);
    last->give(" world", true);
    EXPECT_EQ(d.finals, (QStringList{"Hello", " world"}));
    EXPECT_EQ(d.service.transcript(), "Hello world");
    EXPECT_EQ(d.snapshots.last(), (TranscriptionSnapshot{false, "Hello world", 0}));
    last->finish();
    EXPECT_TRUE(last->cancelled);
    last->give(" late", true);
    EXPECT_EQ(d.finals.size(), 2);

    // A recogniser that never finishes is let go after a while; one that fails, at once.
    d.startListening();
    last = &d.transcriber();
    d.service.stop();
    d.scheduler.advance(TranscriptionService::kLastPhraseSeconds);
    EXPECT_TRUE(last->cancelled);
    last->give("too late", true);
    d.startListening();
    last = &d.transcriber();
    d.service.stop();
    last->fail("decoder broke");
    EXPECT_TRUE(last->cancelled);
    EXPECT_EQ(d.service.errorMessage(), std::nullopt);
    EXPECT_EQ(d.finals.size(), 2);

    // A phrase finished once the next run listens is delivered but leaves its transcript alone.
    d.startListening();
    last = &d.transcriber();
    d.service.requestAccessAndStart();
    d.capture->open();
    d.transcriber().answerStart();
    last->give("old words", true);
    EXPECT_EQ(d.finals.last(), "old words");
    EXPECT_EQ(d.service.transcript(), "");

    // The service gone, so is every recogniser that could still call it.
    auto gone = std::make_unique<Dictation>();
    gone->startListening();
    last = &gone->transcriber();
    gone->service.stop();
    gone.reset();
    EXPECT_TRUE(last.isNull());
}

TEST(TranscriptionService, EveryBufferMovesTheLevelAndReachesTheRecogniser)
{
    Dictation d;
    d.service.requestAccessAndStart();
    d.capture->open();
    // Audio before the recogniser runs is queued for it, and the history holds just one entry.
    d.capture->deliver(constantSamples(0.1), 0.5);
    EXPECT_EQ(d.service.levelHistory(), QList<double>{0.5});
    d.transcriber().answerStart();
    EXPECT_EQ(d.service.levelHistory(), QList<double>(110, 0.0));

    for (int i = 1; i <= 3; ++i) d.capture->deliver(constantSamples(0.1), i / 10.0);
    ASSERT_EQ(d.service.levelHistory().size(), 110);
    EXPECT_EQ(d.service.levelHistory().mid(107), (QList<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(d.service.levelHistory().first(), 0.0);
    EXPECT_EQ(d.service.level(), 0.3);
    EXPECT_EQ(d.snapshots.last(), (TranscriptionSnapshot{true, "", 0.3}));
    EXPECT_EQ(d.transcriber().appended.size(), 4);

    d.service.stop();
    EXPECT_TRUE(d.service.levelHistory().isEmpty());
    // A buffer already on its way moves the meter but reaches no recogniser.
    d.capture->deliver(constantSamples(0.1), 0.7);
    EXPECT_EQ(d.service.levelHistory(), QList<double>{0.7});
    EXPECT_EQ(d.transcriber().appended.size(), 4);
}

TEST(TranscriptionService, EveryStartFailureEndsStoppedWithItsMessageAndAnEmptyTranscript)
{
    struct Case {
        const char* name;
        std::function<void(Dictation&)> fail;
        QString message;
    };
    const QList<Case> cases{
        {"microphone refused", [](Dictation& d) { d.capture->fail("Connection refused"); },
         "Microphone not available: Connection refused"},
        {"microphone silent", [](Dictation& d) { d.scheduler.advance(TranscriptionService::kCaptureOpenSeconds); },
         "Microphone not available: no sound server answered"},
        {"recogniser start",
         [](Dictation& d) {
             d.capture->open();
             d.transcriber().answerStart(QStringLiteral("The speech model could not be loaded."));
         },
         "The speech model could not be loaded."},
        {"results before listening", [](Dictation& d) { d.transcriber().fail("decoder broke"); }, "decoder broke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictation d;
        d.startListening();
        d.transcriber().give("last run", true);
        d.service.stop();
        d.service.requestAccessAndStart();
        d.capture->deliver(constantSamples(0.1), 0.4);
        c.fail(d);
        d.expectStopped();
        EXPECT_EQ(d.service.errorMessage(), c.message);
        EXPECT_EQ(d.service.transcript(), "");
        EXPECT_EQ(d.snapshots.last(), (TranscriptionSnapshot{false, "", 0}));
        // The failed run answers nothing more.
        d.capture->open();
        if (d.transcriber().pendingStart) d.transcriber().answerStart();
        EXPECT_FALSE(d.service.isListening());
    }
}

TEST(TranscriptionService, AModelWithoutAudioFormatOrDownloadFailsVisibly)
{
    Dictation d;
    d.engine->format = std::nullopt;
    d.service.requestAccessAndStart();
    EXPECT_EQ(d.service.errorMessage(), "On-device speech model unavailable for en-US.");
    EXPECT_EQ(d.snapshots.last(), (TranscriptionSnapshot{false, "", 0}));
    EXPECT_EQ(d.capture->starts, 0);

    // A model still to fetch shows that while it comes; a failed fetch empties it again.
    Dictation fetch;
    fetch.engine->installed.clear();
    fetch.service.requestAccessAndStart();
    EXPECT_EQ(fetch.service.transcript(), "Preparing on-device speech model…");
    EXPECT_EQ(fetch.snapshots.last(), (TranscriptionSnapshot{false, "Preparing on-device speech model…", 0}));
    fetch.engine->answerInstall(QStringLiteral("network down"));
    EXPECT_EQ(fetch.service.errorMessage(), "network down");
    EXPECT_EQ(fetch.snapshots.last(), (TranscriptionSnapshot{false, "", 0}));
    fetch.expectStopped();

    // Fetched, the run goes on to listen.
    fetch.service.requestAccessAndStart();
    fetch.engine->answerInstall();
    fetch.capture->open();
    fetch.transcriber().answerStart();
    EXPECT_TRUE(fetch.service.isListening());
    EXPECT_EQ(fetch.service.transcript(), "");
    EXPECT_EQ(fetch.service.errorMessage(), std::nullopt);
}

TEST(TranscriptionService, OnePreparationAtATimeAndAStopCancelsIt)
{
    Dictation d;
    d.service.requestAccessAndStart();
    ASSERT_TRUE(d.service.isPreparing());
    d.service.requestAccessAndStart();  // the toggle pressed again while preparing
    d.expectStopped();
    EXPECT_EQ(d.capture->starts, 1);
    EXPECT_EQ(d.engine->made.size(), 1);
    EXPECT_EQ(d.snapshots.last(), (TranscriptionSnapshot{false, "", 0}));
    d.capture->open();
    EXPECT_FALSE(d.service.isListening());

    d.service.requestAccessAndStart();
    d.capture->open();
    d.service.stop();  // while the recogniser starts
    d.transcriber().answerStart();
    d.expectStopped();
    EXPECT_EQ(d.service.errorMessage(), std::nullopt);
    d.scheduler.advance(TranscriptionService::kCaptureOpenSeconds * 2);
    EXPECT_EQ(d.service.errorMessage(), std::nullopt);

    // A start while a run listens replaces the run.
    d.startListening();
    d.transcriber().give("old", true);
    d.service.requestAccessAndStart();
    EXPECT_FALSE(d.service.isListening());
    EXPECT_TRUE(d.service.isPreparing());
    EXPECT_EQ(d.service.transcript(), "old");
    EXPECT_EQ(d.capture->starts, 4);
}

TEST(TranscriptionService, RejectedWordHintsAndLaterFailures)
{
    Dictation d;
    d.service.contextualStrings = [] { return QStringList{"Lumeva", "Halvern"}; };
    d.engine->contextualFailure = QStringLiteral("no hints");
    d.startListening();
    EXPECT_EQ(d.transcriber().contextualStrings, (QStringList{"Lumeva", "Halvern"}));

    d.transcriber().fail("decoder broke");
    EXPECT_EQ(d.service.errorMessage(), "decoder broke");
    d.expectStopped();

    d.startListening();
    EXPECT_EQ(d.service.errorMessage(), std::nullopt);
    d.transcriber().give("kept", true);
    d.capture->fail("Connection terminated");
    EXPECT_EQ(d.service.errorMessage(), "Microphone not available: Connection terminated");
    EXPECT_EQ(d.service.transcript(), "kept");
    d.expectStopped();
}

TEST(TranscriptionService, TheModelsMemoryGoesBackAMinuteAfterTheLastRun)
{
    Dictation d;
    EXPECT_FALSE(d.service.memoryRelease().isHeld()) << "nothing used yet";
    d.startListening();
    d.service.stop();
    d.scheduler.advance(TranscriptionService::kLastPhraseSeconds + 0.1);  // the last phrase is given up
    EXPECT_TRUE(d.service.memoryRelease().isHeld());
    d.scheduler.advance(30);
    d.startListening();  // used again: the minute starts over at its end
    d.service.stop();
    d.scheduler.advance(TranscriptionService::kLastPhraseSeconds + 59);
    EXPECT_EQ(d.service.memoryRelease().releases(), 0);
    d.scheduler.advance(1);
    EXPECT_EQ(d.service.memoryRelease().releases(), 1);
    EXPECT_FALSE(d.service.memoryRelease().isHeld());
    d.scheduler.advance(600);
    EXPECT_EQ(d.service.memoryRelease().releases(), 1);
}

TEST(AudioLevel, IsLinearInDecibelsFromMinus55ToFullScale)
{
    struct Case {
        double rms;
        double level;
    };
    for (const Case& c : QList<Case>{{0, 0}, {1, 1}, {0.1, 0.636}, {0.01, 0.273}, {0.00178, 0}, {0.001, 0}}) {
        const QByteArray samples = constantSamples(c.rms == 1 ? -1.0 : c.rms);  // -32768 is full scale
        EXPECT_NEAR(AudioCapture::normalizedLevel(reinterpret_cast<const std::int16_t*>(samples.constData()), 1024),
                    c.level, 0.001)
            << c.rms;
    }
    EXPECT_EQ(AudioCapture::normalizedLevel(nullptr, 0), 0);
}

TEST(TranscriptionService, OffersTheInstalledModelsByTheirOwnNames)
{
    QTemporaryDir root;
    for (const char* folder : {"fr-fr", "en-us", "da-dk", "de", "not a model", "README"})
        ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    const QList<SpeechLocale> locales = TranscriptionService::availableLocales(PocketSphinxEngine(root.path()));
    // "American English", "dansk (Danmark)", "Deutsch", "français (France)": case does not count.
    EXPECT_EQ(locales, (QList<SpeechLocale>{{"en-US", true}, {"da-DK", true}, {"de", true}, {"fr-FR", true}}));
}
