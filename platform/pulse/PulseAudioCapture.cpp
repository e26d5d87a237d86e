#include "platform/pulse/PulseAudioCapture.h"

#include "platform/pulse/PulseAudioClient.h"
#include "platform/pulse/PulseLibrary.h"

#include <QPointer>

#include <pulse/error.h>
#include <pulse/stream.h>

#include <cmath>

double AudioCapture::normalizedLevel(const std::int16_t* samples, qsizetype count)
{
    if (!samples || count <= 0) return 0;
    float sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const float sample = float(samples[i]) / 32768.0f;
        sum += sample * sample;
    }
    const float rms = std::sqrt(sum / float(count));
    const float decibels = 20.0f * std::log10(std::max(rms, 0.000001f));
    const float level = (decibels + 55.0f) / 55.0f;
    if (!(level > 0)) return 0;
    return level > 1 ? 1.0 : double(level);
}

std::unique_ptr<AudioCapture> AudioCapture::create() { return std::make_unique<PulseAudioCapture>(); }

// The record stream, living on the client's thread: made when the connection is ready, gone
// when it is lost or the capture stops. Everything it learns is queued to the capture's thread
// with the generation of the run it belongs to.
class PulseAudioCapture::Stream final : public PulseAudioClient::Watcher {
public:
    Stream(PulseAudioCapture* owner, quint64 generation, int sampleRate, int framesPerBuffer)
        : owner_(owner)
        , generation_(generation)
        , sampleRate_(sampleRate)
        , bufferBytes_(qsizetype(framesPerBuffer) * qsizetype(sizeof(std::int16_t)))
    {
    }

    pa_subscription_mask_t events() const override { return PA_SUBSCRIPTION_MASK_NULL; }

    void ready(pa_context* context) override
    {
        drop();
        const pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(sampleRate_), 1};
        stream_ = libpulse().pa_stream_new(context, "Dictation", &spec, nullptr);
        if (!stream_) {
            report(QString::fromUtf8(libpulse().pa_strerror(libpulse().pa_context_errno(context))));
            return;
        }
        libpulse().pa_stream_set_state_callback(stream_, &onState, this);
        libpulse().pa_stream_set_read_callback(stream_, &onRead, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(bufferBytes_);
        // The session's default source: the microphone the user chose.
        if (libpulse().pa_stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            report(QString::fromUtf8(libpulse().pa_strerror(libpulse().pa_context_errno(context))));
            drop();
        }
    }

    void event(pa_context*, pa_subscription_event_type_t, std::uint32_t) override {}

    void lost(int error) override
    {
        drop();
        report(QString::fromUtf8(libpulse().pa_strerror(error ? error : PA_ERR_CONNECTIONTERMINATED)));
    }

    void removed() override { drop(); }

private:
    void drop()
    {
        if (!stream_) return;
        libpulse().pa_stream_set_state_callback(stream_, nullptr, nullptr);
        libpulse().pa_stream_set_read_callback(stream_, nullptr, nullptr);
        libpulse().pa_stream_disconnect(stream_);
        libpulse().pa_stream_unref(stream_);
        stream_ = nullptr;
        pending_.clear();
    }

    void report(const QString& reason)
    {
        if (failed_) return;
        failed_ = true;
        queue([reason](PulseAudioCapture* owner) {
            owner->stop();
            emit owner->failed(reason);
        });
    }

    template <typename Fn>
    void queue(Fn fn)
    {
        const QPointer<PulseAudioCapture> owner = owner_;
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            owner_.data(),
            [owner, generation, fn = std::move(fn)] {
                if (owner && owner->generation_ == generation && owner->stream_) fn(owner.data());
            },
            Qt::QueuedConnection);
    }

    static void onState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Stream*>(userdata);
        switch (libpulse().pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            if (!self->opened_) {
                self->opened_ = true;
                self->queue([](PulseAudioCapture* owner) { emit owner->opened(); });
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self->report(QString::fromUtf8(
                libpulse().pa_strerror(libpulse().pa_context_errno(libpulse().pa_stream_get_context(stream)))));
            self->drop();
            break;
        default: break;
        }
    }

    static void onRead(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<Stream*>(userdata);
        const void* data = nullptr;
        std::size_t length = 0;
        while (libpulse().pa_stream_readable_size(stream) > 0) {
            if (libpulse().pa_stream_peek(stream, &data, &length) < 0 || length == 0) return;
            // A hole (no data for a stretch) is skipped.
            if (data) self->pending_.append(static_cast<const char*>(data), qsizetype(length));
            libpulse().pa_stream_drop(stream);
        }
        while (self->pending_.size() >= self->bufferBytes_) {
            QByteArray samples = self->pending_.left(self->bufferBytes_);
            self->pending_.remove(0, self->bufferBytes_);
            const double level = normalizedLevel(reinterpret_cast<const std::int16_t*>(samples.constData()),
                                                 samples.size() / qsizetype(sizeof(std::int16_t)));
            self->queue([samples = std::move(samples), level](PulseAudioCapture* owner) {
                emit owner->buffer(samples, level);
            });
        }
    }

    QPointer<PulseAudioCapture> owner_;
    quint64 generation_;
    int sampleRate_;
    qsizetype bufferBytes_;
    pa_stream* stream_ = nullptr;
    QByteArray pending_;
    bool opened_ = false;
    bool failed_ = false;
};

PulseAudioCapture::PulseAudioCapture(QObject* parent)
    : AudioCapture(parent)
{
}

PulseAudioCapture::~PulseAudioCapture() { stop(); }

void PulseAudioCapture::start(int sampleRate, int framesPerBuffer)
{
    stop();
    if (!client_) client_ = PulseAudioClient::shared();
    ++generation_;
    stream_ = std::make_unique<Stream>(this, generation_, sampleRate, framesPerBuffer);
    if (!client_->isRunning()) {
        stream_.reset();
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_) emit failed(QStringLiteral("the sound server client could not start"));
            },
            Qt::QueuedConnection);
        return;
    }
    client_->addWatcher(stream_.get());
}

void PulseAudioCapture::stop()
{
    ++generation_;
    if (!stream_) return;
    client_->removeWatcher(stream_.get());
    stream_.reset();
    // The connection is let go of with the last run, so that nothing stays open between runs
    // on this capture's account.
    client_.reset();
}
