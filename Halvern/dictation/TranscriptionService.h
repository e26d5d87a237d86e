#pragma once

#include "foundation/IdleRelease.h"
#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AudioCapture;
class SpeechEngine;
class SpeechTranscriber;
struct SpeechAudioFormat;

// What the dictation service hands its owner after each published change.
struct TranscriptionSnapshot {
    bool isListening = false;
    QString transcript;
    double level = 0;

    friend bool operator==(const TranscriptionSnapshot&, const TranscriptionSnapshot&) = default;
};

// A dictation language the recogniser offers: its BCP 47 identifier ("en-US") and whether its
// speech model is already on this computer.
struct SpeechLocale {
    QString identifier;
    bool installed = false;
    friend bool operator==(const SpeechLocale&, const SpeechLocale&) = default;
};

// On-device dictation: the microphone is recorded and fed to the speech recogniser, whose
// interim and final results make the live transcript; each final phrase goes to the owner.
//
// A run is prepared (locale, recogniser, model, audio format, microphone, recogniser start) and
// then listens until stop(). One preparation at a time: a start request while one prepares, or
// a stop, cancels it. Any failure on the way ends where stop() ends, with `errorMessage` set
// and the transcript emptied. A stop ends the recording at once; the phrase being spoken is
// still recognised from what was recorded and delivered as a final, then the recogniser goes.
// Between runs nothing is recorded, decoded or timed.
class TranscriptionService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<double> levelHistory READ levelHistory NOTIFY levelHistoryChanged)
    Q_PROPERTY(std::optional<QDateTime> startedAt READ startedAt NOTIFY startedAtChanged)

public:
    static constexpr int kHistoryLength = 110;
    static constexpr int kFramesPerBuffer = 1024;
    // How long the microphone may take to open before the start gives up.
    static constexpr double kCaptureOpenSeconds = 5;
    // How long a stopped run's recogniser may take over its last phrase before it is let go.
    static constexpr double kLastPhraseSeconds = 3;

    // PocketSphinx with the installed models, recording PulseAudio's default source.
    explicit TranscriptionService(Scheduler& scheduler, QObject* parent = nullptr);
    TranscriptionService(Scheduler& scheduler, std::unique_ptr<SpeechEngine> engine,
                         std::unique_ptr<AudioCapture> capture, QObject* parent = nullptr);
    ~TranscriptionService() override;

    // The languages of the installed models, each installed, sorted by its name in its own
    // language, case-insensitively.
    static QList<SpeechLocale> availableLocales();
    static QList<SpeechLocale> availableLocales(const SpeechEngine& engine);
    // Whether the recogniser takes words to expect; the tray's words go nowhere without.
    bool takesWordHints() const;
    // The locale a run uses: the first supported one equal to the setting, else to the current
    // locale, else of the current locale's language; "en-US" when none is.
    static QString resolveLocale(const QStringList& supported, const QString& setting, const QString& current);

    bool isListening() const { return isListening_; }
    void setListening(bool listening);
    // The live transcript: finalised text followed by the current interim text.
    const QString& transcript() const { return transcript_; }
    void setTranscript(QString transcript);
    // Input level of the latest audio buffer, 0 to 1.
    double level() const { return level_; }
    void setLevel(double level);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    // The most recent levels, oldest first.
    const QList<double>& levelHistory() const { return levelHistory_; }
    void setLevelHistory(QList<double> history);
    const std::optional<QDateTime>& startedAt() const { return startedAt_; }
    void setStartedAt(std::optional<QDateTime> startedAt);
    // A run is being prepared: asked for, not yet listening.
    bool isPreparing() const { return preparing_; }
    // Runs a minute after the last recogniser was let go: the memory it used goes back.
    const IdleRelease& memoryRelease() const { return memoryRelease_; }

    // Called with each finalised piece of text.
    std::function<void(const QString&)> onFinalizedText;
    // Words the recogniser should expect; read once per start.
    std::function<QStringList()> contextualStrings = [] { return QStringList(); };
    // The chosen dictation language (a BCP 47 identifier, empty to follow the system); read at
    // every start.
    std::function<QString()> preferredLocale = [] { return QString(); };
    // The system's locale as a BCP 47 identifier ("en-GB").
    std::function<QString()> currentLocale;

    // Starts dictation; while a run prepares, cancels it instead.
    void requestAccessAndStart();
    // Ends the run or the preparation and resets the listening state; the transcript and the
    // error message stay. Nothing happens while idle.
    void stop();

signals:
    // After each published change of the listening flag, transcript or level.
    void updated(const TranscriptionSnapshot& snapshot);
    void isListeningChanged(bool isListening);
    void transcriptChanged(const QString& transcript);
    void levelChanged(double level);
    void errorMessageChanged(const std::optional<QString>& errorMessage);
    void levelHistoryChanged(const QList<double>& levelHistory);
    void startedAtChanged(const std::optional<QDateTime>& startedAt);

private:
    void publishSnapshot();
    void startRecording();
    void continueAfterModel(quint64 run);
    void listen();
    void failStart(const QString& message);
    void takeBuffer(const QByteArray& samples, double level);
    void takeResult(const QString& text, bool isFinal);
    void resultsFailed(const QString& description);
    void finishLastPhrase();
    void discardTranscriber();
    void letGo(const QObject* transcriber);
    void captureFailed(const QString& reason);
    // Runs `fn` only while run `run` is still being prepared.
    std::function<void()> whilePreparing(quint64 run, std::function<void()> fn);

    Scheduler& scheduler_;  // run start times come from its clock
    std::unique_ptr<SpeechEngine> engine_;
    std::unique_ptr<AudioCapture> capture_;

    bool isListening_ = false;
    QString transcript_;
    double level_ = 0;
    std::optional<QString> errorMessage_;
    QList<double> levelHistory_;
    std::optional<QDateTime> startedAt_;

    // The run.
    bool preparing_ = false;
    quint64 run_ = 0;  // raised by every start and stop; late answers of another run are dropped
    QString locale_;
    std::unique_ptr<SpeechTranscriber> transcriber_;
    bool inputOpen_ = false;
    QString finalizedTranscript_;
    TaskHandle captureDeadline_;
    // Recognisers of stopped runs still giving their last phrase, each with its deadline.
    struct Finishing {
        std::unique_ptr<SpeechTranscriber> transcriber;
        TaskHandle deadline;
    };
    std::vector<Finishing> finishing_;
    // A minute after the last recogniser went, the memory its model filled goes back to the
    // system.
    IdleRelease memoryRelease_{scheduler_, [] { IdleRelease::returnFreeMemory(); }};
};
