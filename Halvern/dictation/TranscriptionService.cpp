#include "dictation/TranscriptionService.h"

TranscriptionService::TranscriptionService(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler)
{
}

void TranscriptionService::setListening(bool listening)
{
    isListening_ = listening;
    emit isListeningChanged(isListening_);
}

void TranscriptionService::setTranscript(QString transcript)
{
    transcript_ = std::move(transcript);
    emit transcriptChanged(transcript_);
}

void TranscriptionService::setLevel(double level)
{
    level_ = level;
    emit levelChanged(level_);
}

void TranscriptionService::setErrorMessage(std::optional<QString> message)
{
    errorMessage_ = std::move(message);
    emit errorMessageChanged(errorMessage_);
}

void TranscriptionService::setLevelHistory(QList<double> history)
{
    levelHistory_ = std::move(history);
    emit levelHistoryChanged(levelHistory_);
}

void TranscriptionService::setStartedAt(std::optional<QDateTime> startedAt)
{
    startedAt_ = std::move(startedAt);
    emit startedAtChanged(startedAt_);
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
