#include "platform/PulseMicrophoneAccess.h"

#include "platform/PulseAudioClient.h"

#include <pulse/def.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>

#include <algorithm>
#include <map>
#include <vector>

// Keeps the server's sources on the client's thread and queues the reading to the owner's
// thread whenever it changes.
class PulseMicrophoneAccess::SourceWatcher final : public PulseAudioClient::Watcher {
public:
    explicit SourceWatcher(PulseMicrophoneAccess* owner)
        : owner_(owner)
    {
    }

    pa_subscription_mask_t events() const override { return PA_SUBSCRIPTION_MASK_SOURCE; }

    void ready(pa_context* context) override
    {
        forgetAll();
        connected_ = true;
        track(pa_context_get_source_info_list(context, &onSource, this));
        publish();
    }

    void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) override
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return;
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            monitorSources_.erase(index);
            publish();
        } else {
            track(pa_context_get_source_info_by_index(context, index, &onSource, this));
        }
    }

    void lost(int error) override
    {
        forgetAll();
        connected_ = false;
        // Only a server that answers and will not serve us refuses; none answering is no refusal.
        refused_ = error == PA_ERR_ACCESS;
        publish();
    }

    void removed(pa_context*) override
    {
        for (pa_operation* operation : operations_) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
        operations_.clear();
    }

private:
    void forgetAll()
    {
        for (pa_operation* operation : operations_) pa_operation_unref(operation);
        operations_.clear();
        monitorSources_.clear();
        refused_ = false;
    }

    // Keeps the operation to cancel it on removal; those done are let go of here.
    void track(pa_operation* operation)
    {
        std::erase_if(operations_, [](pa_operation* kept) {
            if (pa_operation_get_state(kept) == PA_OPERATION_RUNNING) return false;
            pa_operation_unref(kept);
            return true;
        });
        if (operation) operations_.push_back(operation);
    }

    static void onSource(pa_context*, const pa_source_info* info, int, void* userdata)
    {
        auto* self = static_cast<SourceWatcher*>(userdata);
        if (!info) return;
        self->monitorSources_[info->index] = info->monitor_of_sink != PA_INVALID_INDEX;
        self->publish();
    }

    Microphone reading() const
    {
        if (refused_) return Microphone::refused;
        const bool microphone = connected_ && std::any_of(monitorSources_.begin(), monitorSources_.end(),
                                                          [](const auto& source) { return !source.second; });
        return microphone ? Microphone::available : Microphone::unknown;
    }

    void publish()
    {
        const Microphone now = reading();
        if (now == published_) return;
        published_ = now;
        PulseMicrophoneAccess* owner = owner_;
        QMetaObject::invokeMethod(owner, [owner, now] { owner->setState(now); }, Qt::QueuedConnection);
    }

    PulseMicrophoneAccess* owner_;
    bool connected_ = false;
    bool refused_ = false;
    std::map<std::uint32_t, bool> monitorSources_;  // source index → whether it is a monitor
    std::vector<pa_operation*> operations_;
    Microphone published_ = Microphone::unknown;
};

PulseMicrophoneAccess::PulseMicrophoneAccess(QObject* parent)
    : QObject(parent)
    , client_(PulseAudioClient::shared())
    , watcher_(std::make_unique<SourceWatcher>(this))
{
    client_->addWatcher(watcher_.get());
}

PulseMicrophoneAccess::~PulseMicrophoneAccess() { client_->removeWatcher(watcher_.get()); }

void PulseMicrophoneAccess::setState(Microphone state)
{
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state_);
}
