#include "platform/pulse/PulseAudioClient.h"

#include "platform/pulse/PulseLibrary.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace {

// Holds the connection's lock: libpulse's state is only touched with it held, on any thread.
class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop)
        : mainloop_(mainloop)
    {
        libpulse().pa_threaded_mainloop_lock(mainloop_);
    }
    ~MainloopLock() { libpulse().pa_threaded_mainloop_unlock(mainloop_); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* mainloop_;
};

// Drops the reference to an operation started for its callback alone.
void forget(pa_operation* operation)
{
    if (operation) libpulse().pa_operation_unref(operation);
}

bool isReady(pa_context* context) { return context && libpulse().pa_context_get_state(context) == PA_CONTEXT_READY; }

}  // namespace

// Follows which output is the default one and its volume, mute and description. Runs on the
// client's thread; what it learns is queued to the client's own thread.
class PulseAudioClient::DefaultSinkWatcher final : public PulseAudioClient::Watcher {
public:
    explicit DefaultSinkWatcher(PulseAudioClient* client)
        : client_(client)
    {
    }

    pa_subscription_mask_t events() const override
    {
        return pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
    }

    void ready(pa_context* context) override { readDefault(context); }

    void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) override
    {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto change = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            // The default output may be another one now.
            readDefault(context);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
            if (change == PA_SUBSCRIPTION_EVENT_CHANGE) {
                if (index == index_)
                    forget(libpulse().pa_context_get_sink_info_by_index(context, index, &onSinkInfo, this));
            } else {
                // An output came or went: when it was or becomes the default, the server says
                // so too, but an output added while none was known is read here.
                readDefault(context);
            }
        }
    }

    void lost(int) override
    {
        forgetSink();
        publish(std::nullopt);
    }

    // The default output's name and channel count, for the setters; empty when none is known.
    const std::string& name() const { return name_; }
    std::uint8_t channels() const { return channels_; }

private:
    void readDefault(pa_context* context)
    {
        forget(libpulse().pa_context_get_server_info(context, &onServerInfo, this));
    }

    static void onServerInfo(pa_context* context, const pa_server_info* info, void* userdata)
    {
        auto* self = static_cast<DefaultSinkWatcher*>(userdata);
        if (!info || !info->default_sink_name || !*info->default_sink_name) {
            self->forgetSink();
            self->publish(std::nullopt);
            return;
        }
        forget(libpulse().pa_context_get_sink_info_by_name(context, info->default_sink_name, &onSinkInfo, self));
    }

    // Called once with the output, then once more with `eol` set; `eol` < 0 alone when the
    // server knows no such output (the default is gone or has none).
    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
    {
        auto* self = static_cast<DefaultSinkWatcher*>(userdata);
        if (eol < 0) {
            self->forgetSink();
            self->publish(std::nullopt);
            return;
        }
        if (!info) return;
        self->name_ = info->name ? info->name : "";
        self->index_ = info->index;
        self->channels_ = info->volume.channels;
        Sink sink;
        sink.name = QString::fromUtf8(self->name_);
        sink.description = QString::fromUtf8(info->description ? info->description : "");
        // Unclamped: an output boosted above its normal volume reads above 1.0.
        sink.volume = libpulse().pa_cvolume_valid(&info->volume)
                          ? double(libpulse().pa_cvolume_avg(&info->volume)) / double(PA_VOLUME_NORM)
                          : 0.0;
        sink.muted = info->mute != 0;
        self->publish(sink);
    }

    void forgetSink()
    {
        name_.clear();
        index_ = PA_INVALID_INDEX;
        channels_ = 0;
    }

    void publish(const std::optional<Sink>& sink)
    {
        PulseAudioClient* client = client_;
        QMetaObject::invokeMethod(
            client, [client, sink] { client->applyDefaultSink(sink); }, Qt::QueuedConnection);
    }

    PulseAudioClient* client_;
    std::string name_;
    std::uint32_t index_ = PA_INVALID_INDEX;
    std::uint8_t channels_ = 0;
};

std::shared_ptr<PulseAudioClient> PulseAudioClient::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<PulseAudioClient> current;
    const std::lock_guard guard(mutex);
    std::shared_ptr<PulseAudioClient> client = current.lock();
    if (!client) {
        client = std::make_shared<PulseAudioClient>();
        current = client;
    }
    return client;
}

PulseAudioClient::PulseAudioClient(QObject* parent)
    : QObject(parent)
    , applicationName_(QCoreApplication::applicationName().toUtf8())
    , defaultSinkWatcher_(std::make_unique<DefaultSinkWatcher>(this))
{
    if (applicationName_.isEmpty()) applicationName_ = "Lumeva";
    watchers_.push_back(defaultSinkWatcher_.get());
    // Without libpulse there is no server to follow: the client stays as one that could not start.
    if (!libpulse().isLoaded()) return;
    mainloop_ = libpulse().pa_threaded_mainloop_new();
    if (!mainloop_) {
        qCWarning(lcPulse) << "The sound server is not followed: libpulse could not make its main loop";
        return;
    }
    libpulse().pa_threaded_mainloop_set_name(mainloop_, "pulseaudio");
    {
        const MainloopLock lock(mainloop_);
        connectToServer();
    }
    if (libpulse().pa_threaded_mainloop_start(mainloop_) < 0) {
        qCWarning(lcPulse) << "The sound server is not followed: libpulse could not start its thread";
        {
            const MainloopLock lock(mainloop_);
            dropContext();
        }
        // Frees a retry already set with the loop.
        retry_ = nullptr;
        libpulse().pa_threaded_mainloop_free(mainloop_);
        mainloop_ = nullptr;
    }
}

PulseAudioClient::~PulseAudioClient()
{
    if (!mainloop_) return;
    {
        const MainloopLock lock(mainloop_);
        // Disconnecting cancels every operation still running, so no callback comes after.
        dropContext();
        if (retry_) {
            libpulse().pa_threaded_mainloop_get_api(mainloop_)->time_free(retry_);
            retry_ = nullptr;
        }
    }
    libpulse().pa_threaded_mainloop_stop(mainloop_);
    libpulse().pa_threaded_mainloop_free(mainloop_);
}

bool PulseAudioClient::setDefaultSinkVolume(double volume)
{
    if (!mainloop_ || !std::isfinite(volume)) return false;
    const double raw = std::clamp(volume * PA_VOLUME_NORM, 0.0, double(PA_VOLUME_MAX));
    const MainloopLock lock(mainloop_);
    const std::string& name = defaultSinkWatcher_->name();
    if (!isReady(context_) || name.empty()) return false;
    pa_cvolume volumes;
    // Every channel the output has, so that it keeps its channel count.
    if (!libpulse().pa_cvolume_set(&volumes, defaultSinkWatcher_->channels(), pa_volume_t(std::lround(raw))))
        return false;
    if (!libpulse().pa_cvolume_valid(&volumes)) return false;
    pa_operation* operation =
        libpulse().pa_context_set_sink_volume_by_name(context_, name.c_str(), &volumes, nullptr, nullptr);
    forget(operation);
    return operation != nullptr;
}

bool PulseAudioClient::setDefaultSinkMuted(bool muted)
{
    if (!mainloop_) return false;
    const MainloopLock lock(mainloop_);
    const std::string& name = defaultSinkWatcher_->name();
    if (!isReady(context_) || name.empty()) return false;
    pa_operation* operation =
        libpulse().pa_context_set_sink_mute_by_name(context_, name.c_str(), muted, nullptr, nullptr);
    forget(operation);
    return operation != nullptr;
}

void PulseAudioClient::addWatcher(Watcher* watcher)
{
    if (!mainloop_ || !watcher) return;
    const MainloopLock lock(mainloop_);
    if (std::find(watchers_.begin(), watchers_.end(), watcher) != watchers_.end()) return;
    watchers_.push_back(watcher);
    if (!isReady(context_)) return;
    updateSubscription();
    watcher->ready(context_);
}

void PulseAudioClient::removeWatcher(Watcher* watcher)
{
    if (!mainloop_ || watcher == defaultSinkWatcher_.get()) return;
    const MainloopLock lock(mainloop_);
    if (std::erase(watchers_, watcher) == 0) return;
    if (isReady(context_)) updateSubscription();
    watcher->removed();
}

void PulseAudioClient::connectToServer()
{
    pa_proplist* properties = libpulse().pa_proplist_new();
    libpulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName_.constData());
    context_ = libpulse().pa_context_new_with_proplist(libpulse().pa_threaded_mainloop_get_api(mainloop_), nullptr,
                                                       properties);
    libpulse().pa_proplist_free(properties);
    if (!context_) {
        scheduleRetry();
        return;
    }
    libpulse().pa_context_set_state_callback(context_, &onContextState, this);
    // The server this session names (PULSE_SERVER, the X11 root window, the runtime folder);
    // starting one is the desktop's business, not ours.
    if (libpulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) scheduleRetry();
}

void PulseAudioClient::dropContext()
{
    if (!context_) return;
    libpulse().pa_context_set_state_callback(context_, nullptr, nullptr);
    libpulse().pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    libpulse().pa_context_disconnect(context_);
    libpulse().pa_context_unref(context_);
    context_ = nullptr;
}

// One retry at a time, on this thread's own clock: the app's timers stay still while no server
// answers, and a server that comes back is found within kMaxRetryDelayMs.
void PulseAudioClient::scheduleRetry()
{
    if (retry_) return;
    timeval when{};
    libpulse().pa_timeval_add(libpulse().pa_gettimeofday(&when), pa_usec_t(retryDelayMs_) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = libpulse().pa_threaded_mainloop_get_api(mainloop_);
    retry_ = api->time_new(api, &when, &onRetry, this);
    retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryDelayMs);
}

void PulseAudioClient::onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* userdata)
{
    auto* self = static_cast<PulseAudioClient*>(userdata);
    api->time_free(event);
    self->retry_ = nullptr;
    self->dropContext();
    self->connectToServer();
}

void PulseAudioClient::updateSubscription()
{
    int mask = PA_SUBSCRIPTION_MASK_NULL;
    for (const Watcher* watcher : watchers_) mask |= watcher->events();
    forget(libpulse().pa_context_subscribe(context_, pa_subscription_mask_t(mask), nullptr, nullptr));
}

void PulseAudioClient::onContextState(pa_context* context, void* userdata)
{
    auto* self = static_cast<PulseAudioClient*>(userdata);
    if (context != self->context_) return;
    switch (libpulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        qCInfo(lcPulse).noquote() << "Connected to the sound server" << libpulse().pa_context_get_server(context);
        self->retryDelayMs_ = kFirstRetryDelayMs;
        self->absenceLogged_ = false;
        libpulse().pa_context_set_subscribe_callback(context, &onContextEvent, self);
        self->updateSubscription();
        for (Watcher* watcher : self->watchers_) watcher->ready(context);
        QMetaObject::invokeMethod(
            self, [self] { self->applyConnected(true); }, Qt::QueuedConnection);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // Said once per loss, not once per retry.
        if (!self->absenceLogged_) {
            qCInfo(lcPulse) << "No sound server:" << libpulse().pa_strerror(libpulse().pa_context_errno(context));
            self->absenceLogged_ = true;
        }
        const int error = libpulse().pa_context_errno(context);
        for (Watcher* watcher : self->watchers_) watcher->lost(error);
        QMetaObject::invokeMethod(
            self, [self] { self->applyConnected(false); }, Qt::QueuedConnection);
        // The context is let go of by the retry, outside its own callback.
        self->scheduleRetry();
        break;
    }
    default: break;
    }
}

void PulseAudioClient::onContextEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                                      void* userdata)
{
    auto* self = static_cast<PulseAudioClient*>(userdata);
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    for (Watcher* watcher : self->watchers_) {
        if (watcher->events() & (1 << facility)) watcher->event(context, type, index);
    }
}

void PulseAudioClient::applyConnected(bool connected)
{
    if (connected == connected_) return;
    connected_ = connected;
    emit connectedChanged(connected_);
}

void PulseAudioClient::applyDefaultSink(const std::optional<Sink>& sink)
{
    if (sink == defaultSink_) return;
    defaultSink_ = sink;
    emit defaultSinkChanged(defaultSink_);
}
