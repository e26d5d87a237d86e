// The real recogniser and the real microphone path, on speech made by espeak-ng.
#include "dictation/PocketSphinxEngine.h"
#include "dictation/TranscriptionService.h"
#include "dictation/WavAudio.h"
#include "foundation/VirtualScheduler.h"
#include "platform/pulse/PulseAudioCapture.h"
#include "support/PrivatePulseAudio.h"
#include "platform/fakes/FakeAudioCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 60000;

// "three three three" spoken by espeak-ng and converted by sox to the recogniser's format;
// an empty path (the reason in `why`) when the tools are missing.
QString spokenThrees(const QTemporaryDir& folder, QString& why)
{
    for (const char* tool : {"espeak-ng", "sox"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            why = QStringLiteral("%1 is not installed (tools/setup.sh installs it)").arg(tool);
            return {};
        }
    }
    const QString spoken = folder.filePath("spoken.wav");
    const QString converted = folder.filePath("threes.wav");
    if (QProcess::execute("espeak-ng", {"-v", "en", "-w", spoken, "three three three"}) != 0 ||
        QProcess::execute("sox", {spoken, "-r", "16000", "-c", "1", "-b", "16", converted}) != 0) {
        why = QStringLiteral("espeak-ng or sox failed");
        return {};
    }
    return converted;
}

QByteArray samplesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const WavAudio audio = WavAudio::read(file.readAll(), PocketSphinxEngine::kSampleRate);
    EXPECT_EQ(audio.error, QString());
    return audio.samples;
}

bool modelInstalled()
{
    return QFileInfo(QStringLiteral("%1/en-us").arg(PocketSphinxEngine::kDefaultModelRoot)).isDir();
}

QStringList finalsOf(const QSignalSpy& results)
{
    QStringList finals;
    for (const QList<QVariant>& result : results) {
        if (result.at(1).toBool() && !result.at(0).toString().isEmpty()) finals.append(result.at(0).toString());
    }
    return finals;
}

// "three three three" as the recogniser hears it; the test is skipped without the model or the
// tools that speak it.
class SpokenThrees : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!modelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed (tools/setup.sh installs it)";
        QString why;
        const QString wav = spokenThrees(folder, why);
        if (wav.isEmpty()) GTEST_SKIP() << why.toStdString();
        speech = samplesOf(wav);
        ASSERT_FALSE(speech.isEmpty());
    }

    QTemporaryDir folder;
    QByteArray speech;
};

}  // namespace

TEST_F(SpokenThrees, AreRecognisedPhraseByPhrase)
{
    PocketSphinxEngine engine;
    EXPECT_TRUE(engine.supportedLocales().contains("en-US"));
    std::unique_ptr<SpeechTranscriber> transcriber = engine.makeTranscriber("en-US");
    EXPECT_EQ(transcriber->bestAvailableAudioFormat(), (SpeechAudioFormat{16000, 1, 16}));
    EXPECT_TRUE(transcriber->setContextualStrings({"Lumeva"}).has_value());  // no word hints here

    QSignalSpy results(transcriber.get(), &SpeechTranscriber::result);
    std::optional<std::optional<QString>> started;
    transcriber->start([&](const std::optional<QString>& failure) { started = failure; });
    // Audio queued before the model is loaded is recognised too. Twice the phrase, a second of
    // silence after each.
    const QByteArray silence(PocketSphinxEngine::kSampleRate * 2, '\0');
    for (int i = 0; i < 2; ++i) {
        for (qsizetype at = 0; at < speech.size(); at += 2048) transcriber->append(speech.mid(at, 2048));
        transcriber->append(silence);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finalsOf(results).size() >= 2; }, kWaitMs))
        << finalsOf(results).join('|').toStdString();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, std::nullopt);
    const QStringList finals = finalsOf(results);
    EXPECT_TRUE(finals[0].contains("three")) << finals[0].toStdString();
    EXPECT_FALSE(finals[0].startsWith(' '));
    EXPECT_TRUE(finals[1].startsWith(' ')) << finals[1].toStdString();
    EXPECT_TRUE(finals[1].contains("three")) << finals[1].toStdString();
    // Interim text came before the first final.
    EXPECT_FALSE(results.first().at(1).toBool());
}

// PocketSphinx is in the process only while a dictation is decoded: not with the engine, and
// not after the last decoding has ended.
TEST_F(SpokenThrees, HoldTheRecogniserOnlyWhileDecoded)
{
    const auto loaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpocketsphinx");
    };
    PocketSphinxEngine engine;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<SpeechTranscriber> transcriber = engine.makeTranscriber("en-US");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded(); }, kWaitMs)) << "loaded before a dictation";
        QSignalSpy finished(transcriber.get(), &SpeechTranscriber::finished);
        QSignalSpy results(transcriber.get(), &SpeechTranscriber::result);
        transcriber->start([](const std::optional<QString>&) {});
        transcriber->append(speech);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, kWaitMs));
        EXPECT_TRUE(loaded());
        transcriber->finishInput();
        ASSERT_TRUE(finished.wait(kWaitMs));
        EXPECT_TRUE(finalsOf(results).join(' ').contains("three")) << finalsOf(results).join('|').toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loaded(); }, kWaitMs)) << "still loaded after the last dictation";
}

TEST_F(SpokenThrees, EndTheirPhraseWhenTheInputEnds)
{
    // Cut off while still speaking: no pause ends the phrase, only the end of the input does.
    PocketSphinxEngine engine;
    std::unique_ptr<SpeechTranscriber> transcriber = engine.makeTranscriber("en-US");
    QSignalSpy results(transcriber.get(), &SpeechTranscriber::result);
    QSignalSpy finished(transcriber.get(), &SpeechTranscriber::finished);
    transcriber->start([](const std::optional<QString>&) {});
    const QByteArray cut = speech.left(speech.size() * 2 / 3 / 2 * 2);
    for (qsizetype at = 0; at < cut.size(); at += 2048) transcriber->append(cut.mid(at, 2048));
    transcriber->finishInput();
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_TRUE(finalsOf(results).join(' ').contains("three")) << finalsOf(results).join('|').toStdString();
    EXPECT_TRUE(results.last().at(1).toBool());  // nothing interim is left over
}

// An idle input (a muted microphone, the monitor of an output playing nothing) delivers exact
// zeros for as long as the user waits before speaking; how long must not change what is heard.
// The phrase is as a PulseAudio null output's monitor delivered it, in the capture's buffers.
TEST(PocketSphinxEngine, HearsThePhraseAfterAnyStretchOfDigitalSilence)
{
    if (!modelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed (tools/setup.sh installs it)";
    const QByteArray phrase = samplesOf(LUMEVA_TEST_DATA "/data/threes-as-a-null-output-monitor-gives-them.wav");
    ASSERT_FALSE(phrase.isEmpty());
    PocketSphinxEngine engine;
    for (const double seconds : {0.0, 1.0, 2.62, 5.0}) {
        for (const qsizetype offset : {0, 384}) {
            std::unique_ptr<SpeechTranscriber> transcriber = engine.makeTranscriber("en-US");
            QSignalSpy results(transcriber.get(), &SpeechTranscriber::result);
            QSignalSpy finished(transcriber.get(), &SpeechTranscriber::finished);
            transcriber->start([](const std::optional<QString>&) {});
            const qsizetype silentSamples = qsizetype(seconds * PocketSphinxEngine::kSampleRate) + offset;
            const QByteArray input = QByteArray(silentSamples * 2, '\0') + phrase;
            const qsizetype bufferBytes = TranscriptionService::kFramesPerBuffer * 2;
            for (qsizetype at = 0; at < input.size(); at += bufferBytes)
                transcriber->append(input.mid(at, bufferBytes));
            transcriber->finishInput();
            ASSERT_TRUE(finished.wait(kWaitMs)) << seconds;
            EXPECT_EQ(finalsOf(results).join(' '), "three three three")
                << seconds << " s and " << offset << " samples of silence first";
        }
    }
}

TEST(PocketSphinxEngine, AnEmptyModelFolderIsNamedInTheError)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("en-us"));
    VirtualScheduler scheduler;
    auto* capture = new FakeAudioCapture;
    TranscriptionService service(scheduler, std::make_unique<PocketSphinxEngine>(root.path()),
                                 std::unique_ptr<AudioCapture>(capture));
    service.currentLocale = [] { return QStringLiteral("en-US"); };
    service.requestAccessAndStart();
    EXPECT_EQ(service.errorMessage(), "On-device speech model unavailable for en-US.");
    EXPECT_FALSE(service.isListening());
    EXPECT_EQ(capture->starts, 0);
}

TEST(DictationCapture, HearsWhatPlaysIntoTheDefaultSource)
{
    if (!modelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed (tools/setup.sh installs it)";
    if (QStandardPaths::findExecutable("paplay").isEmpty()) GTEST_SKIP() << "paplay is not installed";
    QTemporaryDir folder;
    QString why;
    const QString wav = spokenThrees(folder, why);
    if (wav.isEmpty()) GTEST_SKIP() << why.toStdString();
    PrivatePulseAudio pulse;
    if (!pulse.isRunning()) GTEST_SKIP() << "no private PulseAudio server: " << pulse.error().toStdString();
    // An output at the recogniser's own rate, so that the sound server resamples nothing, whose
    // monitor is the default source.
    ASSERT_TRUE(pulse.pactl({"load-module", "module-null-sink", "sink_name=speech", "rate=16000", "channels=1"}))
        << pulse.error().toStdString();
    ASSERT_TRUE(pulse.pactl({"set-default-source", "speech.monitor"})) << pulse.error().toStdString();

    VirtualScheduler scheduler;
    TranscriptionService service(scheduler, std::make_unique<PocketSphinxEngine>(),
                                 std::make_unique<PulseAudioCapture>());
    service.currentLocale = [] { return QStringLiteral("en-US"); };
    QStringList finals;
    service.onFinalizedText = [&](const QString& text) { finals.append(text); };
    service.requestAccessAndStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.isListening() || service.errorMessage(); }, kWaitMs));
    ASSERT_EQ(service.errorMessage(), std::nullopt);
    EXPECT_EQ(service.levelHistory().size(), 110);

    // The user waits a while before speaking: an idle input delivers nothing but zeros meanwhile.
    QTest::qWait(5000);
    EXPECT_EQ(*std::max_element(service.levelHistory().begin(), service.levelHistory().end()), 0.0);

    // Said twice if need be, as a user says again what was not understood. (A loaded machine
    // decodes slower than real time: the phrase may end well after it was played.)
    const auto heard = [&] { return finals.join(' ').contains("three"); };
    QProcess player;
    for (int i = 0; i < 2 && !heard(); ++i) {
        player.start("paplay", {"--device=speech", wav});
        ASSERT_TRUE(player.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, kWaitMs));
        if (i == 0) {
            EXPECT_GT(*std::max_element(service.levelHistory().begin(), service.levelHistory().end()), 0.3);
        }
        if (!QTest::qWaitFor(heard, i == 0 ? 20000 : kWaitMs)) continue;
        EXPECT_EQ(finals.join(' '), "three three three") << "the first time, after the wait";
    }
    EXPECT_TRUE(finals.join(' ').contains("three")) << service.transcript().toStdString();

    service.stop();
    EXPECT_FALSE(service.isListening());
    EXPECT_TRUE(service.transcript().contains("three"));
}

TEST(DictationCapture, WithoutASoundServerTheStartFailsWithAMessage)
{
    if (!modelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed (tools/setup.sh installs it)";
    PrivatePulseAudio pulse;
    if (!pulse.isRunning()) GTEST_SKIP() << "no private PulseAudio server: " << pulse.error().toStdString();
    pulse.stop();  // PULSE_SERVER still names its socket, where nothing answers now

    VirtualScheduler scheduler;
    auto* engine = new PocketSphinxEngine;
    TranscriptionService service(scheduler, std::unique_ptr<SpeechEngine>(engine),
                                 std::make_unique<PulseAudioCapture>());
    service.requestAccessAndStart();
    scheduler.advance(TranscriptionService::kCaptureOpenSeconds);
    EXPECT_FALSE(service.isListening());
    ASSERT_TRUE(service.errorMessage().has_value());
    EXPECT_TRUE(service.errorMessage()->startsWith("Microphone not available: "))
        << service.errorMessage()->toStdString();
}
