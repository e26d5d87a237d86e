#include "dictation/PocketSphinxEngine.h"

#include "platform/LoadedLibrary.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

Q_LOGGING_CATEGORY(lcPocketSphinx, "com.ardwent.halvern.speech")

namespace {

// PocketSphinx's functions, loaded for the dictations under way rather than with the app: the
// decoder and what it brings (its base library, LAPACK, BLAS and the Fortran runtime) are no
// use to an app that is not being dictated to. Each decoding thread holds the library; it is
// unloaded when the last one ends, and loaded again with the next dictation.
class PocketSphinxLibrary {
public:
    static std::shared_ptr<const PocketSphinxLibrary> acquire()
    {
        static std::mutex mutex;
        static std::weak_ptr<const PocketSphinxLibrary> current;
        const std::lock_guard lock(mutex);
        std::shared_ptr<const PocketSphinxLibrary> library = current.lock();
        if (!library) {
            library.reset(new PocketSphinxLibrary);
            current = library;
        }
        return library;
    }
    ~PocketSphinxLibrary() { decoder_.unload(); }
    PocketSphinxLibrary(const PocketSphinxLibrary&) = delete;
    PocketSphinxLibrary& operator=(const PocketSphinxLibrary&) = delete;

    bool isLoaded() const { return loaded_; }

    decltype(&ps_args) args = nullptr;
    decltype(&cmd_ln_init) configure = nullptr;
    decltype(&cmd_ln_free_r) freeConfiguration = nullptr;
    decltype(&ps_init) create = nullptr;
    decltype(&ps_free) destroy = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_get_in_speech) inSpeech = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;
    decltype(&err_set_logfp) setLogFile = nullptr;

private:
    PocketSphinxLibrary()
        : decoder_(QStringLiteral("pocketsphinx"), 3, lcPocketSphinx(), "PocketSphinx")
    {
        // Its base library comes with it; its functions are found through the decoder's.
        const auto take = [this](auto& function, const char* name) { return decoder_.take(function, name); };
        loaded_ = take(args, "ps_args") && take(configure, "cmd_ln_init") && take(freeConfiguration, "cmd_ln_free_r") &&
                  take(create, "ps_init") && take(destroy, "ps_free") && take(startUtterance, "ps_start_utt") &&
                  take(endUtterance, "ps_end_utt") && take(processRaw, "ps_process_raw") &&
                  take(inSpeech, "ps_get_in_speech") && take(hypothesis, "ps_get_hyp") &&
                  take(setLogFile, "err_set_logfp");
        // Its log would go to the app's standard error: quiet.
        if (loaded_) setLogFile(nullptr);
    }

    LoadedLibrary decoder_;
    bool loaded_ = false;
};

// Where one locale's model files are; empty paths when the folder lacks them.
struct ModelFiles {
    QString acoustic;
    QString languageModel;
    QString dictionary;
    bool complete() const { return !acoustic.isEmpty() && !languageModel.isEmpty() && !dictionary.isEmpty(); }
};

ModelFiles modelFilesIn(const QString& folder)
{
    ModelFiles files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo(dir.filePath(name + QStringLiteral("/mdef"))).isFile()) {
            files.acoustic = dir.filePath(name);
            break;
        }
    }
    // The word model, not the phone-loop one beside it.
    for (const QString& name :
         dir.entryList({QStringLiteral("*.lm.bin"), QStringLiteral("*.lm"), QStringLiteral("*.lm.DMP")}, QDir::Files,
                       QDir::Name)) {
        if (name.contains(QStringLiteral("phone"))) continue;
        files.languageModel = dir.filePath(name);
        break;
    }
    const QStringList dictionaries = dir.entryList({QStringLiteral("*.dict")}, QDir::Files, QDir::Name);
    if (!dictionaries.isEmpty()) files.dictionary = dir.filePath(dictionaries.first());
    return files;
}

// The queue between the main thread and the decoding thread, and the way back. The thread holds
// it, so it may outlive the transcriber that started it.
struct DecoderShared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> input;
    bool inputFinished = false;
    bool cancelled = false;
    // Whom results go to; cleared, under the mutex, when the transcriber goes.
    SpeechTranscriber* owner = nullptr;

    // Runs `fn` with the owner on its thread, unless the owner is gone or the run cancelled by
    // then. (A posted call dies with its owner, and the owner holds this state.)
    template <typename Fn>
    void post(Fn fn)
    {
        const std::lock_guard lock(mutex);
        if (!owner || cancelled) return;
        SpeechTranscriber* target = owner;
        QMetaObject::invokeMethod(
            target,
            [this, target, fn = std::move(fn)] {
                if (!isCancelled()) fn(target);
            },
            Qt::QueuedConnection);
    }

    // The next piece of audio; none once the input ends or the run is cancelled.
    std::optional<QByteArray> next()
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return cancelled || inputFinished || !input.empty(); });
        if (cancelled || input.empty()) return std::nullopt;
        QByteArray samples = std::move(input.front());
        input.pop_front();
        return samples;
    }

    bool isCancelled()
    {
        const std::lock_guard lock(mutex);
        return cancelled;
    }
};

class PocketSphinxTranscriber final : public SpeechTranscriber {
public:
    explicit PocketSphinxTranscriber(ModelFiles files)
        : files_(std::move(files))
        , shared_(std::make_shared<DecoderShared>())
    {
        shared_->owner = this;
    }

    ~PocketSphinxTranscriber() override { cancel(); }

    std::optional<QString> setContextualStrings(const QStringList&) override
    {
        return QStringLiteral("this recogniser takes no word hints");
    }

    std::optional<SpeechAudioFormat> bestAvailableAudioFormat() override
    {
        if (!files_.complete()) return std::nullopt;
        return SpeechAudioFormat{PocketSphinxEngine::kSampleRate, 1, 16};
    }

    void start(Started started) override
    {
        if (started_) return;
        started_ = true;
        std::thread([shared = shared_, files = files_, started = std::move(started)] {
            decode(*shared, files, started);
        }).detach();
    }

    void append(const QByteArray& samples) override
    {
        {
            const std::lock_guard lock(shared_->mutex);
            if (shared_->inputFinished || shared_->cancelled) return;
            shared_->input.push_back(samples);
        }
        shared_->wake.notify_one();
    }

    void finishInput() override
    {
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->inputFinished = true;
        }
        shared_->wake.notify_one();
    }

    void cancel() override
    {
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->cancelled = true;
            shared_->owner = nullptr;
            shared_->input.clear();
        }
        shared_->wake.notify_one();
    }

private:
    // The decoding thread: loads the model, then turns the queued audio into results until the
    // input ends or the run is cancelled.
    static void decode(DecoderShared& shared, const ModelFiles& files, const Started& started)
    {
        const std::shared_ptr<const PocketSphinxLibrary> library = PocketSphinxLibrary::acquire();
        const PocketSphinxLibrary& sphinx = *library;
        if (!sphinx.isLoaded()) {
            shared.post(
                [started](SpeechTranscriber*) { started(QStringLiteral("The speech model could not be loaded.")); });
            return;
        }
        const QByteArray acoustic = files.acoustic.toLocal8Bit();
        const QByteArray languageModel = files.languageModel.toLocal8Bit();
        const QByteArray dictionary = files.dictionary.toLocal8Bit();
        // Dither: stretches of digital silence (a muted input, a monitor of an idle output) would
        // otherwise upset the decoder's noise estimate.
        cmd_ln_t* config =
            sphinx.configure(nullptr, sphinx.args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                             languageModel.constData(), "-dict", dictionary.constData(), "-dither", "yes", nullptr);
        ps_decoder_t* decoder = config ? sphinx.create(config) : nullptr;
        if (!decoder) {
            if (config) sphinx.freeConfiguration(config);
            shared.post(
                [started](SpeechTranscriber*) { started(QStringLiteral("The speech model could not be loaded.")); });
            return;
        }
        shared.post([started](SpeechTranscriber*) { started(std::nullopt); });

        Utterance utterance(shared, sphinx, decoder);
        while (const std::optional<QByteArray> samples = shared.next()) {
            utterance.process(*samples);
        }
        if (!shared.isCancelled()) {
            utterance.end();
            shared.post([](SpeechTranscriber* owner) { emit owner->finished(); });
        }
        sphinx.destroy(decoder);
        sphinx.freeConfiguration(config);
    }

    // One stretch of speech at a time: interim hypotheses while it lasts, a final result when
    // the decoder's in-speech flag falls or the silence grows long.
    class Utterance {
    public:
        static constexpr double kSilenceSeconds = 0.7;

        Utterance(DecoderShared& shared, const PocketSphinxLibrary& sphinx, ps_decoder_t* decoder)
            : shared_(shared)
            , sphinx_(sphinx)
            , decoder_(decoder)
        {
            sphinx_.startUtterance(decoder_);
        }

        void process(const QByteArray& bytes)
        {
            if (bytes.size() < qsizetype(sizeof(int16))) return;
            // Exact zeros come from an input that delivers nothing (a muted microphone, the
            // monitor of an output playing nothing), never from a live one. The decoder takes a
            // long run of them for speech and hears the words that follow through it, so until
            // a stretch holds some sound only its last half second is kept, and fed just ahead
            // of the sound. After that zeros are fed, so that the pause ends the phrase.
            if (!heardSound_) {
                if (isDigitalSilence(bytes)) {
                    leadIn_.append(bytes);
                    const qsizetype excess = leadIn_.size() - kLeadInBytes;
                    if (excess > 0) leadIn_.remove(0, excess);
                    return;
                }
                heardSound_ = true;
                feed(std::exchange(leadIn_, {}) + bytes);
                return;
            }
            feed(bytes);
        }

        // Ends the current stretch, giving its final text.
        void end()
        {
            sphinx_.endUtterance(decoder_);
            const QString text = heardSpeech_ ? currentHypothesis() : QString();
            if (!text.isEmpty()) {
                give(separator() + text, true);
                gaveFinal_ = true;
            } else if (!shownHypothesis_.isEmpty()) {
                give(QString(), true);  // takes back the interim text shown
            }
            heardSpeech_ = false;
            silentSamples_ = 0;
            heardSound_ = false;
            leadIn_.clear();
            shownHypothesis_.clear();
        }

    private:
        static constexpr qsizetype kLeadInBytes = PocketSphinxEngine::kSampleRate / 2 * qsizetype(sizeof(int16));

        static bool isDigitalSilence(const QByteArray& bytes)
        {
            return std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return byte == 0; });
        }

        void feed(const QByteArray& bytes)
        {
            const auto* samples = reinterpret_cast<const int16*>(bytes.constData());
            const auto count = std::size_t(bytes.size()) / sizeof(int16);
            sphinx_.processRaw(decoder_, samples, count, FALSE, FALSE);
            const bool inSpeech = sphinx_.inSpeech(decoder_) != 0;
            if (inSpeech) {
                heardSpeech_ = true;
                silentSamples_ = 0;
            } else if (heardSpeech_) {
                silentSamples_ += qint64(count);
            }
            if (!heardSpeech_) return;
            const QString hypothesis = currentHypothesis();
            if (!hypothesis.isEmpty() && hypothesis != shownHypothesis_) {
                shownHypothesis_ = hypothesis;
                give(separator() + hypothesis, false);
            }
            if (!inSpeech || silentSamples_ >= qint64(kSilenceSeconds * PocketSphinxEngine::kSampleRate)) {
                end();
                sphinx_.startUtterance(decoder_);
            }
        }

        QString currentHypothesis() const
        {
            const char* text = sphinx_.hypothesis(decoder_, nullptr);
            return text ? QString::fromUtf8(text).simplified() : QString();
        }
        // Every final after the first starts with a space, so that finals join into sentences.
        QString separator() const { return gaveFinal_ ? QStringLiteral(" ") : QString(); }

        void give(const QString& text, bool isFinal)
        {
            shared_.post([text, isFinal](SpeechTranscriber* owner) { emit owner->result(text, isFinal); });
        }

        DecoderShared& shared_;
        const PocketSphinxLibrary& sphinx_;
        ps_decoder_t* decoder_;
        bool heardSpeech_ = false;
        bool gaveFinal_ = false;
        qint64 silentSamples_ = 0;
        bool heardSound_ = false;  // anything but digital silence in this stretch
        QByteArray leadIn_;        // the digital silence just before it
        QString shownHypothesis_;
    };

    ModelFiles files_;
    std::shared_ptr<DecoderShared> shared_;
    bool started_ = false;
};

}  // namespace

PocketSphinxEngine::PocketSphinxEngine(QString modelRoot)
    : modelRoot_(std::move(modelRoot))
{
}

QString PocketSphinxEngine::localeOfFolder(const QString& folderName)
{
    static const QRegularExpression tag(QStringLiteral("^([a-z]{2,3})(?:-([a-z]{2}|[0-9]{3}))?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = tag.match(folderName);
    if (!match.hasMatch()) return {};
    QString locale = match.captured(1).toLower();
    if (match.hasCaptured(2) && !match.captured(2).isEmpty()) locale += u'-' + match.captured(2).toUpper();
    return locale;
}

QStringList PocketSphinxEngine::supportedLocales() const
{
    QStringList locales;
    for (const QString& name : QDir(modelRoot_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString locale = localeOfFolder(name);
        if (!locale.isEmpty() && !locales.contains(locale)) locales.append(locale);
    }
    return locales;
}

void PocketSphinxEngine::installModel(const QString&, Installed done)
{
    // Every model offered is on this computer already.
    if (done) done(std::nullopt);
}

std::unique_ptr<SpeechTranscriber> PocketSphinxEngine::makeTranscriber(const QString& locale)
{
    for (const QString& name : QDir(modelRoot_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (localeOfFolder(name) == locale)
            return std::make_unique<PocketSphinxTranscriber>(modelFilesIn(QDir(modelRoot_).filePath(name)));
    }
    return std::make_unique<PocketSphinxTranscriber>(ModelFiles{});
}
