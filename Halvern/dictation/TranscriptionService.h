#pragma once

#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the dictation service hands its owner after each published change.
struct TranscriptionSnapshot {
    bool isListening = false;
    QString transcript;
    double level = 0;

    friend bool operator==(const TranscriptionSnapshot&, const TranscriptionSnapshot&) = default;
};

// On-device dictation. The microphone capture and the speech recogniser arrive with their
// backend; for now a start request starts nothing, and `stop()` ends whatever run a backend
// published.
// A dictation language the recogniser offers: its BCP 47 identifier ("en-US") and whether its
// speech model is already on this computer.
struct SpeechLocale {
    QString identifier;
    bool installed = false;
    friend bool operator==(const SpeechLocale&, const SpeechLocale&) = default;
};

class TranscriptionService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<double> levelHistory READ levelHistory NOTIFY levelHistoryChanged)
    Q_PROPERTY(std::optional<QDateTime> startedAt READ startedAt NOTIFY startedAtChanged)

public:
    explicit TranscriptionService(Scheduler& scheduler, QObject* parent = nullptr);

    // The languages the recogniser can take, sorted by name; empty until a recogniser backend
    // lists its models, and then the picker offers only "Follow system".
    static QList<SpeechLocale> availableLocales();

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

    // Called after each published change of the listening flag, transcript or level.
    std::function<void(const TranscriptionSnapshot&)> onUpdate;
    // Called with each finalised piece of text.
    std::function<void(const QString&)> onFinalizedText;
    // Words the recogniser should expect; read once per start.
    std::function<QStringList()> contextualStrings = [] { return QStringList(); };

    // Asks for the microphone and starts dictation.
    void requestAccessAndStart();
    // Ends the run and resets the listening state; the transcript and the error message stay.
    // Nothing happens while idle.
    void stop();

signals:
    void isListeningChanged(bool isListening);
    void transcriptChanged(const QString& transcript);
    void levelChanged(double level);
    void errorMessageChanged(const std::optional<QString>& errorMessage);
    void levelHistoryChanged(const QList<double>& levelHistory);
    void startedAtChanged(const std::optional<QDateTime>& startedAt);

private:
    void publishSnapshot();

    Scheduler& scheduler_;  // run start times come from its clock
    bool isListening_ = false;
    QString transcript_;
    double level_ = 0;
    std::optional<QString> errorMessage_;
    QList<double> levelHistory_;
    std::optional<QDateTime> startedAt_;
};
