#include "sensing/SoundEffects.h"
#include "support/PrivatePulseAudio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

namespace {

using Cue = SoundEffects::Cue;

constexpr Cue allCues[] = {Cue::volume,         Cue::lock,        Cue::unlock,          Cue::deviceConnect,
                           Cue::uploadComplete, Cue::uploadError, Cue::receivedMessage, Cue::trayCapture,
                           Cue::lowBattery,     Cue::lowPower};

// A sound that writes what it is asked to do into a shared log.
class LoggedSound final : public CueSound {
public:
    LoggedSound(QString name, QStringList& log, bool& broken)
        : name_(std::move(name))
        , log_(log)
        , broken_(broken)
    {
    }
    void stop() override { log_.append(QStringLiteral("stop ") + name_); }
    void play() override { log_.append(QStringLiteral("play ") + name_); }
    bool failed() const override { return broken_; }

private:
    QString name_;
    QStringList& log_;
    bool& broken_;
};

// Sound effects over a temporary resource folder, with sounds that log.
struct SoundsFixture : ::testing::Test {
    QTemporaryDir resources;
    QStringList log;
    QStringList loaded;
    bool broken = false;
    bool loadRefused = false;
    ResourceSoundEffects effects{ResourceSoundEffects::locateIn({resources.path()}),
                                 [this](const QUrl& file) -> std::unique_ptr<CueSound> {
                                     loaded.append(file.fileName());
                                     if (loadRefused) return nullptr;
                                     return std::make_unique<LoggedSound>(file.fileName(), log, broken);
                                 }};

    void addCueFile(Cue cue)
    {
        ASSERT_TRUE(QDir(resources.path()).mkpath(QStringLiteral("Sounds")));
        QFile file(resources.filePath(QStringLiteral("Sounds/") + SoundEffects::fileName(cue)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(SoundsFixture, ACueIsLoadedOnceAndStoppedBeforeEachPlay)
{
    addCueFile(Cue::volume);
    addCueFile(Cue::unlock);
    EXPECT_TRUE(loaded.isEmpty()) << "nothing is loaded (no sound output opened) before a cue plays";

    effects.play(Cue::volume);
    effects.play(Cue::volume);
    effects.play(Cue::unlock);

    EXPECT_EQ(loaded, (QStringList{QStringLiteral("volume.wav"), QStringLiteral("AutoUnlock_Haptic.wav")}));
    EXPECT_EQ(
        log, (QStringList{QStringLiteral("stop volume.wav"), QStringLiteral("play volume.wav"),
                          QStringLiteral("stop volume.wav"), QStringLiteral("play volume.wav"),
                          QStringLiteral("stop AutoUnlock_Haptic.wav"), QStringLiteral("play AutoUnlock_Haptic.wav")}));
}

TEST_F(SoundsFixture, AMissingFolderOrFileIsSilentAndLookedForAgainAtTheNextPlay)
{
    effects.play(Cue::lock);
    addCueFile(Cue::volume);
    effects.play(Cue::lock);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(log.isEmpty());

    addCueFile(Cue::lock);
    effects.play(Cue::lock);
    EXPECT_EQ(log, (QStringList{QStringLiteral("stop lock.wav"), QStringLiteral("play lock.wav")}));
}

TEST_F(SoundsFixture, ASoundThatCouldNotBeMadeOrFailedIsMadeAgainAtTheNextPlay)
{
    addCueFile(Cue::trayCapture);
    loadRefused = true;
    effects.play(Cue::trayCapture);
    EXPECT_TRUE(log.isEmpty());

    loadRefused = false;
    effects.play(Cue::trayCapture);
    broken = true;  // the file turned out not to be a sound
    effects.play(Cue::trayCapture);
    EXPECT_EQ(loaded.size(), 3) << "refused, made, and made again after it failed";
    EXPECT_EQ(log.count(QStringLiteral("play Plucky.wav")), 2) << "the failed sound is not played, its replacement is";
}

// Comes before any other test here that makes a Qt Multimedia object, which connects to the
// sound server once for the process.
TEST(SoundEffectsTest, TheSoundOutputOpensAtTheFirstCueAndTheCuePlaysOnIt)
{
    PrivatePulseAudio pulse;
    if (!pulse.isRunning()) GTEST_SKIP() << "no PulseAudio server: " << pulse.error().toStdString();
    const auto pactl = [&pulse](const QStringList& arguments) { return pulse.pactl(arguments).value_or(QString()); };
    const QStringList clients{QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("clients")};
    const QStringList playing{QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")};
    const QString sounds = QStringLiteral(LUMEVA_TEST_DATA "/../../Halvern/resources");

    ResourceSoundEffects effects(ResourceSoundEffects::locateIn({sounds}), ResourceSoundEffects::multimediaSound);
    QTest::qWait(100);
    EXPECT_EQ(pactl(clients).count('\n'), 1) << "only pactl itself: no sound output before a cue";

    effects.play(SoundEffects::Cue::deviceConnect);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pactl(playing).contains("s16le 1ch 48000Hz"); }, 5000))
        << pactl(playing).toStdString();
    // Played again while it sounds, as volume keys pressed in a row play their cue.
    QTest::qWait(50);
    effects.play(SoundEffects::Cue::deviceConnect);
    QTest::qWait(50);
    effects.play(SoundEffects::Cue::deviceConnect);
    // Played out, the cue's output goes: one left open is fed silence by a timer every 20 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pactl(playing).contains("s16le"); }, 5000))
        << pactl(playing).toStdString();
    QTest::qWait(200);
    struct Timers final : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Timer) ++count;
            return false;
        }
    } timers;
    qApp->installEventFilter(&timers);
    QTest::qWait(500);
    qApp->removeEventFilter(&timers);
    EXPECT_LT(timers.count, 5) << "timer events in half a second after the cue";
    effects.play(SoundEffects::Cue::deviceConnect);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pactl(playing).contains("s16le 1ch 48000Hz"); }, 5000))
        << "the next play opens it again";
}

TEST(SoundEffectsTest, TheMultimediaSoundOfAFileThatIsNoSoundFails)
{
    QTemporaryDir folder;
    QFile notSound(folder.filePath(QStringLiteral("volume.wav")));
    ASSERT_TRUE(notSound.open(QIODevice::WriteOnly));
    notSound.write("this is text, not a RIFF file");
    notSound.close();

    const std::unique_ptr<CueSound> sound =
        ResourceSoundEffects::multimediaSound(QUrl::fromLocalFile(notSound.fileName()));
    sound->stop();
    sound->play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound->failed(); }, 5000));
}

// The cue files that ship: one per cue, each a distinct short PCM WAV at 16 bits and 48 kHz,
// well below full scale.
TEST(SoundEffectsTest, EveryCueShipsAsAShortQuiet16Bit48kHzWav)
{
    const QDir sounds(QStringLiteral(LUMEVA_TEST_DATA "/../../Halvern/resources/Sounds"));
    QSet<QByteArray> samples;
    for (Cue cue : allCues) {
        const QString name = SoundEffects::fileName(cue);
        SCOPED_TRACE(name.toStdString());
        QFile file(sounds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        ASSERT_GE(wav.size(), 44);
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        EXPECT_EQ(wav.mid(0, 4), "RIFF");
        EXPECT_EQ(wav.mid(8, 4), "WAVE");
        EXPECT_EQ(u32(4), quint32(wav.size() - 8));

        // Walk the chunks: "fmt " must come before "data".
        bool haveFormat = false;
        QByteArray data;
        for (int at = 12; at + 8 <= wav.size();) {
            const QByteArray id = wav.mid(at, 4);
            const quint32 size = u32(at + 4);
            ASSERT_LE(qint64(at) + 8 + size, wav.size()) << "chunk " << id.toStdString() << " runs past the end";
            if (id == "fmt ") {
                EXPECT_EQ(u16(at + 8), 1) << "PCM";
                EXPECT_EQ(u32(at + 12), 48000u) << "sample rate";
                EXPECT_EQ(u16(at + 22), 16) << "bits per sample";
                haveFormat = true;
            } else if (id == "data") {
                ASSERT_TRUE(haveFormat);
                data = wav.mid(at + 8, size);
            }
            at += 8 + int(size) + int(size & 1);
        }
        ASSERT_FALSE(data.isEmpty());
        const int channels = u16(22);
        const double seconds = double(data.size()) / (2 * channels * 48000);
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 0.4);

        int peak = 0;
        for (int at = 0; at + 1 < data.size(); at += 2) {
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(data.constData() + at))));
        }
        EXPECT_GT(peak, 32768 / 20) << "audible";
        EXPECT_LT(peak, 32768 / 2) << "quiet enough to sit under whatever else is playing";
        EXPECT_FALSE(samples.contains(data)) << "each cue sounds different";
        samples.insert(data);
    }
}

}  // namespace
