#include "platform/pulse/PulseMicrophoneUse.h"

#include "platform/pulse/PulseAudioClient.h"
#include "platform/pulse/PulseSources.h"
#include "platform/pulse/PulseLibrary.h"

#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

// Keeps the server's sources and recording streams on the client's thread and queues whether
// one counts as in use to the owner's thread whenever that changes.
class PulseMicrophoneUse::StreamWatcher final : public PulseAudioClient::Watcher {
public:
    StreamWatcher(PulseMicrophoneUse* owner, int generation)
        : owner_(owner)
        , generation_(generation)
    {
        sources_.onChange = [this] { publish(); };
    }

    pa_subscription_mask_t events() const override
    {
        return pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
    }

    void ready(pa_context* context) override
    {
        forgetAll();
        ownClient_ = libpulse().pa_context_get_index(context);
        sources_.list(context, requests_);
        requests_.track(libpulse().pa_context_get_source_output_info_list(context, &onStream, this));
    }

    void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) override
    {
        if (sources_.follow(context, type, index, requests_)) return;
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) return;
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            streams_.erase(index);
            publish();
        } else {
            requests_.track(libpulse().pa_context_get_source_output_info(context, index, &onStream, this));
        }
    }

    void lost(int) override
    {
        forgetAll();
        publish();
    }

    void removed() override { requests_.cancel(); }

private:
    struct Stream {
        std::uint32_t source = PA_INVALID_INDEX;
        bool live = false;  // uncorked, of another program
    };

    void forgetAll()
    {
        requests_.forget();
        sources_.clear();
        streams_.clear();
    }

    static void onStream(pa_context*, const pa_source_output_info* info, int, void* userdata)
    {
        auto* self = static_cast<StreamWatcher*>(userdata);
        if (!info) return;
        self->streams_[info->index] = Stream{info->source, !info->corked && !self->isOurs(*info)};
        self->publish();
    }

    // This process's recordings (dictation) are not another program's.
    bool isOurs(const pa_source_output_info& info) const
    {
        if (ownClient_ != PA_INVALID_INDEX && info.client == ownClient_) return true;
        const char* process =
            info.proplist ? libpulse().pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
        return process && std::strtoll(process, nullptr, 10) == getpid();
    }

    bool inUse() const
    {
        return std::any_of(streams_.begin(), streams_.end(), [this](const auto& entry) {
            const Stream& stream = entry.second;
            return stream.live && sources_.isMonitor(stream.source) == false;
        });
    }

    void publish()
    {
        const bool now = inUse();
        if (now == published_) return;
        published_ = now;
        PulseMicrophoneUse* owner = owner_;
        const int generation = generation_;
        QMetaObject::invokeMethod(
            owner, [owner, generation, now] { owner->apply(generation, now); }, Qt::QueuedConnection);
    }

    PulseMicrophoneUse* owner_;
    const int generation_;
    std::uint32_t ownClient_ = PA_INVALID_INDEX;
    PulseSources sources_;
    std::map<std::uint32_t, Stream> streams_;
    PulseRequests requests_;
    bool published_ = false;
};

std::unique_ptr<MicrophoneUse> MicrophoneUse::create() { return std::make_unique<PulseMicrophoneUse>(); }

PulseMicrophoneUse::PulseMicrophoneUse(QObject* parent)
    : MicrophoneUse(parent)
{
}

PulseMicrophoneUse::~PulseMicrophoneUse() { stop(); }

void PulseMicrophoneUse::start()
{
    if (watcher_) return;
    client_ = PulseAudioClient::shared();
    watcher_ = std::make_unique<StreamWatcher>(this, ++generation_);
    client_->addWatcher(watcher_.get());
}

void PulseMicrophoneUse::stop()
{
    if (watcher_) {
        client_->removeWatcher(watcher_.get());
        watcher_.reset();
        client_.reset();
    }
    ++generation_;
    setInUse(false);
}

void PulseMicrophoneUse::apply(int generation, bool inUse)
{
    if (generation == generation_) setInUse(inUse);
}

void PulseMicrophoneUse::setInUse(bool inUse)
{
    if (inUse == inUse_) return;
    inUse_ = inUse;
    emit inUseChanged(inUse_);
}
