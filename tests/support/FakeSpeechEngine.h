#pragma once

#include "dictation/SpeechEngine.h"

#include <QList>
#include <QPointer>

// A recogniser the test scripts: it records what it is given, answers its start when told,
// and gives the results and failures the test names.
class FakeSpeechTranscriber final : public SpeechTranscriber {
public:
    explicit FakeSpeechTranscriber(QString locale)
        : locale(std::move(locale))
    {
    }

    std::optional<QString> setContextualStrings(const QStringList& words) override
    {
        contextualStrings = words;
        return contextualFailure;
    }
    std::optional<SpeechAudioFormat> bestAvailableAudioFormat() override { return format; }
    void start(Started started) override { pendingStart = std::move(started); }
    void append(const QByteArray& samples) override { appended.append(samples); }
    void finishInput() override { inputFinished = true; }
    void cancel() override { cancelled = true; }

    // Answers the start request: none when the recogniser runs.
    void answerStart(const std::optional<QString>& failure = std::nullopt)
    {
        Started started = std::move(pendingStart);
        pendingStart = nullptr;
        if (started) started(failure);
    }
    void give(const QString& text, bool isFinal) { emit result(text, isFinal); }
    void fail(const QString& description) { emit failed(description); }
    // The last results of a finished input have all come.
    void finish() { emit finished(); }

    QString locale;
    std::optional<QString> contextualFailure;
    std::optional<SpeechAudioFormat> format = SpeechAudioFormat{};
    QStringList contextualStrings;
    Started pendingStart;
    QList<QByteArray> appended;
    bool inputFinished = false;
    bool cancelled = false;
};

class FakeSpeechEngine final : public SpeechEngine {
public:
    QStringList supportedLocales() const override { return supported; }
    QStringList installedLocales() const override { return installed; }
    bool needsModelInstall(const QString& locale) const override { return !installed.contains(locale); }
    void installModel(const QString& locale, Installed done) override
    {
        installing = locale;
        pendingInstall = std::move(done);
    }
    std::unique_ptr<SpeechTranscriber> makeTranscriber(const QString& locale) override
    {
        auto transcriber = std::make_unique<FakeSpeechTranscriber>(locale);
        transcriber->format = format;
        transcriber->contextualFailure = contextualFailure;
        made.append(transcriber.get());
        return transcriber;
    }

    // Ends the model download: none when it worked.
    void answerInstall(const std::optional<QString>& failure = std::nullopt)
    {
        Installed done = std::move(pendingInstall);
        pendingInstall = nullptr;
        if (!failure) installed.append(installing);
        if (done) done(failure);
    }
    // The latest transcriber made, while it exists.
    FakeSpeechTranscriber* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QStringList supported{QStringLiteral("en-US")};
    QStringList installed{QStringLiteral("en-US")};
    std::optional<SpeechAudioFormat> format = SpeechAudioFormat{};
    std::optional<QString> contextualFailure;
    QString installing;
    Installed pendingInstall;
    QList<QPointer<FakeSpeechTranscriber>> made;
};
