#include "dictation/TranscriptionService.h"

#include "dictation/PocketSphinxEngine.h"
#include "dictation/SpeechEngine.h"
#include "foundation/Publish.h"
#include "platform/AudioCapture.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcTranscribe, "com.ardwent.halvern.transcribe")

const QString kPreparingModel = QStringLiteral("Preparing on-device speech model…");

QString languageOf(const QString& locale) { return locale.section(u'-', 0, 0); }

QString systemLocale() { return QLocale::system().name().replace(u'_', u'-'); }

// A locale's name in its own language: "English (United States)".
QString nativeName(const QString& identifier)
{
    const QLocale locale(identifier);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return identifier;
    QString name = locale.nativeLanguageName();
    if (name.isEmpty()) return identifier;
    if (identifier.contains(u'-') && !locale.nativeTerritoryName().isEmpty())
        name += QStringLiteral(" (") + locale.nativeTerritoryName() + u')';
    return name;
}

}  // namespace

TranscriptionService::TranscriptionService(Scheduler& scheduler, QObject* parent)
    : TranscriptionService(scheduler, std::make_unique<PocketSphinxEngine>(), AudioCapture::create(), parent)
{
}

bool TranscriptionService::takesWordHints() const { return engine_->takesWordHints(); }

TranscriptionService::TranscriptionService(Scheduler& scheduler, std::unique_ptr<SpeechEngine> engine,
                                           std::unique_ptr<AudioCapture> capture, QObject* parent)
    : QObject(parent)
    , currentLocale(&systemLocale)
    , scheduler_(scheduler)
    , engine_(std::move(engine))
    , capture_(std::move(capture))
{
    connect(capture_.get(), &AudioCapture::buffer, this, &TranscriptionService::takeBuffer);
    connect(capture_.get(), &AudioCapture::failed, this, &TranscriptionService::captureFailed);
    connect(capture_.get(), &AudioCapture::opened, this, [this] {
        if (!preparing_ || !transcriber_) return;
        captureDeadline_.cancel();
        const quint64 run = run_;
        transcriber_->start([this, self = QPointer(this), run](const std::optional<QString>& failure) {
            if (!self || run != run_ || !preparing_) return;
            if (failure) {
                failStart(*failure);
            } else {
                listen();
            }
        });
    });
}

TranscriptionService::~TranscriptionService()
{
    if (transcriber_) transcriber_->cancel();
    for (Finishing& finishing : finishing_) finishing.transcriber->cancel();
    capture_->stop();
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

QString TranscriptionService::resolveLocale(const QStringList& supported, const QString& setting,
                                            const QString& current)
{
    if (!setting.isEmpty() && supported.contains(setting)) return setting;
    if (supported.contains(current)) return current;
    const QString language = languageOf(current);
    for (const QString& locale : supported) {
        if (languageOf(locale) == language) return locale;
    }
    return QStringLiteral("en-US");
}

QList<SpeechLocale> TranscriptionService::availableLocales() { return availableLocales(PocketSphinxEngine()); }

QList<SpeechLocale> TranscriptionService::availableLocales(const SpeechEngine& engine)
{
    const QStringList installed = engine.installedLocales();
    QList<std::pair<QString, SpeechLocale>> named;
    for (const QString& locale : engine.supportedLocales())
        named.append({nativeName(locale).toCaseFolded(), SpeechLocale{locale, installed.contains(locale)}});
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first.localeAwareCompare(b.first) < 0; });
    QList<SpeechLocale> locales;
    for (const auto& [name, locale] : named) locales.append(locale);
    return locales;
}

std::function<void()> TranscriptionService::whilePreparing(quint64 run, std::function<void()> fn)
{
    return [this, self = QPointer(this), run, fn = std::move(fn)] {
        if (self && run == run_ && preparing_) fn();
    };
}

void TranscriptionService::requestAccessAndStart()
{
    // A second press while the first is still preparing means "never mind".
    if (preparing_) {
        qCInfo(lcTranscribe) << "start cancelled while preparing";
        stop();
        return;
    }
    setErrorMessage(std::nullopt);
    qCInfo(lcTranscribe) << "start requested";
    // Linux asks no permission for the microphone: a capture that opens is the grant.
    startRecording();
}

void TranscriptionService::startRecording()
{
    stop();
    preparing_ = true;
    const quint64 run = ++run_;

    locale_ = resolveLocale(engine_->supportedLocales(), preferredLocale ? preferredLocale() : QString(),
                            currentLocale ? currentLocale() : QString());
    qCInfo(lcTranscribe).noquote() << "locale resolved:" << locale_;
    transcriber_ = engine_->makeTranscriber(locale_);
    connect(transcriber_.get(), &SpeechTranscriber::result, this, &TranscriptionService::takeResult);
    connect(transcriber_.get(), &SpeechTranscriber::failed, this, &TranscriptionService::resultsFailed);

    const QStringList words = contextualStrings ? contextualStrings() : QStringList();
    if (!words.isEmpty()) {
        if (const std::optional<QString> failure = transcriber_->setContextualStrings(words)) {
            qCWarning(lcTranscribe).noquote() << "contextual strings rejected:" << *failure;
        } else {
            qCInfo(lcTranscribe) << "biased toward" << words.size() << "known words";
        }
    }

    if (!engine_->needsModelInstall(locale_)) {
        continueAfterModel(run);
        return;
    }
    qCInfo(lcTranscribe) << "downloading speech model asset";
    setTranscript(kPreparingModel);
    publishSnapshot();
    engine_->installModel(locale_, [this, self = QPointer(this), run](const std::optional<QString>& failure) {
        if (!self || run != run_ || !preparing_) return;
        if (failure) {
            failStart(*failure);
            return;
        }
        qCInfo(lcTranscribe) << "speech model installed";
        continueAfterModel(run);
    });
}

void TranscriptionService::continueAfterModel(quint64 run)
{
    const std::optional<SpeechAudioFormat> format = transcriber_->bestAvailableAudioFormat();
    if (!format) {
        qCWarning(lcTranscribe) << "no compatible analyzer format";
        failStart(QStringLiteral("On-device speech model unavailable for ") + locale_ + u'.');
        return;
    }
    qCInfo(lcTranscribe) << "analyzer format ready:" << format->sampleRate << "Hz," << format->channels << "channel";
    inputOpen_ = true;
    // The microphone is recorded in the recogniser's own format, so no conversion is needed.
    capture_->start(format->sampleRate, kFramesPerBuffer);
    captureDeadline_ =
        scheduler_.after(kCaptureOpenSeconds,
                         whilePreparing(run, [this] { captureFailed(QStringLiteral("no sound server answered")); }));
}

void TranscriptionService::listen()
{
    preparing_ = false;
    qCInfo(lcTranscribe) << "listening (capture + recogniser running)";
    setListening(true);
    finalizedTranscript_.clear();
    setTranscript(QString());
    setStartedAt(scheduler_.clock().wallNow());
    setLevelHistory(QList<double>(kHistoryLength, 0.0));
    publishSnapshot();
}

void TranscriptionService::failStart(const QString& message)
{
    qCWarning(lcTranscribe).noquote() << "start failed:" << message;
    stop();
    setErrorMessage(message);
    setTranscript(QString());
    publishSnapshot();
}

void TranscriptionService::captureFailed(const QString& reason)
{
    if (!preparing_ && !isListening_) return;
    const QString message = QStringLiteral("Microphone not available: ") + reason;
    if (preparing_) {
        failStart(message);
        return;
    }
    qCWarning(lcTranscribe).noquote() << "capture failed:" << reason;
    setErrorMessage(message);
    stop();
}

void TranscriptionService::takeBuffer(const QByteArray& samples, double level)
{
    setLevel(level);
    QList<double> history = levelHistory_;
    if (!history.isEmpty()) history.removeFirst();
    history.append(level);
    setLevelHistory(std::move(history));
    publishSnapshot();
    if (inputOpen_ && transcriber_) transcriber_->append(samples);
}

void TranscriptionService::takeResult(const QString& text, bool isFinal)
{
    const bool current = sender() == transcriber_.get();
    const bool finishing = std::any_of(finishing_.begin(), finishing_.end(),
                                       [this](const Finishing& f) { return f.transcriber.get() == sender(); });
    if (current ? !isListening_ : !finishing) return;
    // The last run's last phrase shows until the next run takes the transcript over; a final
    // is delivered in any case.
    const bool shown = current || (!isListening_ && !preparing_ && finishing_.back().transcriber.get() == sender());
    if (isFinal) {
        if (shown) {
            finalizedTranscript_ += text;
            setTranscript(finalizedTranscript_);
        }
        if (!text.isEmpty() && onFinalizedText) onFinalizedText(text);
    } else if (shown) {
        setTranscript(finalizedTranscript_ + text);
    }
    if (shown) publishSnapshot();
}

void TranscriptionService::resultsFailed(const QString& description)
{
    if (sender() != transcriber_.get()) return;
    qCInfo(lcTranscribe) << "results stream ended";
    if (preparing_) {
        failStart(description);
        return;
    }
    if (!isListening_) return;
    qCWarning(lcTranscribe).noquote() << "results stream failed:" << description;
    setErrorMessage(description);
    discardTranscriber();  // a failed recogniser has no last phrase to give
    stop();
}

void TranscriptionService::stop()
{
    if (!isListening_ && !preparing_ && !capture_->isRunning()) return;
    preparing_ = false;
    ++run_;
    captureDeadline_.cancel();
    capture_->stop();
    if (transcriber_) {
        if (isListening_) {
            finishLastPhrase();
        } else {
            discardTranscriber();
        }
    }
    inputOpen_ = false;
    setListening(false);
    setLevel(0);
    setStartedAt(std::nullopt);
    setLevelHistory({});
    qCInfo(lcTranscribe) << "stopped";
    publishSnapshot();
}

void TranscriptionService::finishLastPhrase()
{
    SpeechTranscriber* transcriber = transcriber_.get();
    disconnect(transcriber, &SpeechTranscriber::failed, this, nullptr);
    connect(transcriber, &SpeechTranscriber::failed, this, [this, transcriber](const QString& description) {
        qCInfo(lcTranscribe).noquote() << "last phrase lost:" << description;
        letGo(transcriber);
    });
    connect(transcriber, &SpeechTranscriber::finished, this, [this, transcriber] { letGo(transcriber); });
    transcriber->finishInput();
    TaskHandle deadline = scheduler_.after(kLastPhraseSeconds, [this, transcriber] {
        qCInfo(lcTranscribe) << "last phrase not finished in time";
        letGo(transcriber);
    });
    finishing_.push_back({std::move(transcriber_), std::move(deadline)});
}

void TranscriptionService::discardTranscriber()
{
    if (!transcriber_) return;
    transcriber_->disconnect(this);
    transcriber_->cancel();
    // Let go of it on a later turn: it may be the sender of the signal being handled.
    transcriber_.release()->deleteLater();
    memoryRelease_.use();
}

void TranscriptionService::letGo(const QObject* transcriber)
{
    const auto it = std::find_if(finishing_.begin(), finishing_.end(),
                                 [transcriber](const Finishing& f) { return f.transcriber.get() == transcriber; });
    if (it == finishing_.end()) return;
    std::unique_ptr<SpeechTranscriber> done = std::move(it->transcriber);
    finishing_.erase(it);
    done->disconnect(this);
    done->cancel();
    done.release()->deleteLater();
    memoryRelease_.use();
}

void TranscriptionService::publishSnapshot() { emit updated(TranscriptionSnapshot{isListening_, transcript_, level_}); }
