#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The audio a recogniser takes: signed 16-bit little-endian samples, interleaved.
struct SpeechAudioFormat {
    int sampleRate = 16000;
    int channels = 1;
    int bitsPerSample = 16;
    friend bool operator==(const SpeechAudioFormat&, const SpeechAudioFormat&) = default;
};

// One recognition run for one language: an input queue of audio, interim ("volatile") results
// that later ones replace, and final results. Lives on the main thread; its signals come there.
class SpeechTranscriber : public QObject {
    Q_OBJECT
public:
    // Called once, on a later turn, with none when the recogniser reads its queue, or why not.
    using Started = std::function<void(const std::optional<QString>& failure)>;

    using QObject::QObject;
    ~SpeechTranscriber() override = default;

    // Words the recogniser should take as likely; the failure's description when it cannot.
    virtual std::optional<QString> setContextualStrings(const QStringList& words) = 0;
    // The audio the recogniser wants, or none when its model cannot be used.
    virtual std::optional<SpeechAudioFormat> bestAvailableAudioFormat() = 0;
    // Starts reading the input queue; audio queued before is recognised too.
    virtual void start(Started started) = 0;
    // Adds samples in the chosen format to the input queue, which is unbounded.
    virtual void append(const QByteArray& samples) = 0;
    // No more audio comes: what is queued is still recognised, the phrase being spoken ends
    // with a final result, and then `finished` comes.
    virtual void finishInput() = 0;
    // Stops at once without waiting for queued audio; no signal comes after this.
    virtual void cancel() = 0;

signals:
    // The text of a result: interim while `isFinal` is false.
    void result(const QString& text, bool isFinal);
    // The results ended in a failure, with its description.
    void failed(const QString& description);
    // Every result of the audio given before finishInput() has come.
    void finished();
};

// A speech recogniser on this computer: which languages it takes (BCP 47 identifiers such as
// "en-US"), which of them have their model here, and one transcriber per run.
class SpeechEngine {
public:
    using Installed = std::function<void(const std::optional<QString>& failure)>;

    virtual ~SpeechEngine() = default;
    virtual QStringList supportedLocales() const = 0;
    virtual QStringList installedLocales() const = 0;
    // Whether the locale's model must be fetched before a run; then installModel() fetches it
    // and answers on a later turn.
    virtual bool needsModelInstall(const QString& locale) const = 0;
    virtual void installModel(const QString& locale, Installed done) = 0;
    virtual std::unique_ptr<SpeechTranscriber> makeTranscriber(const QString& locale) = 0;
    // Whether its transcribers take words to expect (setContextualStrings).
    virtual bool takesWordHints() const { return true; }
};
