#include "dictation/TranscriptionService.h"
#include "foundation/Publish.h"

TranscriptionService::TranscriptionService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void TranscriptionService::setListening(bool listening)
{
    publish(this, isListening_, listening, &TranscriptionService::isListeningChanged);
}

void TranscriptionService::setTranscript(QString transcript)
{
    publish(this, transcript_, std::move(transcript), &TranscriptionService::transcriptChanged);
}

void TranscriptionService::setLevel(double level) { publish(this, level_, level, &TranscriptionService::levelChanged); }

void TranscriptionService::setErrorMessage(std::optional<QString> message)
{
    publish(this, errorMessage_, std::move(message), &TranscriptionService::errorMessageChanged);
}

void TranscriptionService::setLevelHistory(QList<double> history)
{
    publish(this, levelHistory_, std::move(history), &TranscriptionService::levelHistoryChanged);
}

void TranscriptionService::setStartedAt(std::optional<QDateTime> startedAt)
{
    publish(this, startedAt_, std::move(startedAt), &TranscriptionService::startedAtChanged);
}

void TranscriptionService::requestAccessAndStart()
{
    setErrorMessage(std::nullopt);
    // Asking for the microphone and starting the recogniser belong to the speech backend.
}

void TranscriptionService::stop()
{
    if (!isListening_) return;
    setListening(false);
    setLevel(0);
    setStartedAt(std::nullopt);
    setLevelHistory({});
    publishSnapshot();
}

void TranscriptionService::publishSnapshot()
{
    if (onUpdate) onUpdate(TranscriptionSnapshot{isListening_, transcript_, level_});
}

QList<SpeechLocale> TranscriptionService::availableLocales() { return {}; }
