#include "platform/pulse/PulseMicrophoneAccess.h"

#include "platform/pulse/PulseAudioClient.h"
#include "platform/pulse/PulseSources.h"

#include <pulse/error.h>

// Keeps the server's sources on the client's thread and queues the reading to the owner's
// thread whenever it changes.
class PulseMicrophoneAccess::SourceWatcher final : public PulseAudioClient::Watcher {
public:
    explicit SourceWatcher(PulseMicrophoneAccess* owner)
        : owner_(owner)
    {
        sources_.onChange = [this] { publish(); };
    }

    pa_subscription_mask_t events() const override { return PA_SUBSCRIPTION_MASK_SOURCE; }

    void ready(pa_context* context) override
    {
        forgetAll();
        connected_ = true;
        sources_.list(context, requests_);
        publish();
    }

    void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) override
    {
        sources_.follow(context, type, index, requests_);
    }

    void lost(int error) override
    {
        forgetAll();
        connected_ = false;
        // Only a server that answers and will not serve us refuses; none answering is no refusal.
        refused_ = error == PA_ERR_ACCESS;
        publish();
    }

    void removed() override { requests_.cancel(); }

private:
    void forgetAll()
    {
        requests_.forget();
        sources_.clear();
        refused_ = false;
    }

    Microphone reading() const
    {
        if (refused_) return Microphone::refused;
        return connected_ && sources_.hasMicrophone() ? Microphone::available : Microphone::unknown;
    }

    void publish()
    {
        const Microphone now = reading();
        if (now == published_) return;
        published_ = now;
        PulseMicrophoneAccess* owner = owner_;
        QMetaObject::invokeMethod(
            owner, [owner, now] { owner->setState(now); }, Qt::QueuedConnection);
    }

    PulseMicrophoneAccess* owner_;
    bool connected_ = false;
    bool refused_ = false;
    PulseSources sources_;
    PulseRequests requests_;
    Microphone published_ = Microphone::unknown;
};

std::unique_ptr<MicrophoneAccess> MicrophoneAccess::create() { return std::make_unique<PulseMicrophoneAccess>(); }

PulseMicrophoneAccess::PulseMicrophoneAccess(QObject* parent)
    : MicrophoneAccess(parent)
{
}

PulseMicrophoneAccess::~PulseMicrophoneAccess()
{
    if (client_) client_->removeWatcher(watcher_.get());
}

// Reading the state is what starts following it: the taking is the object's own business, not a
// change of its state.
DesktopPermissions::Microphone PulseMicrophoneAccess::state() const
{
    if (!client_) const_cast<PulseMicrophoneAccess*>(this)->follow();
    return state_;
}

void PulseMicrophoneAccess::follow()
{
    client_ = PulseAudioClient::shared();
    watcher_ = std::make_unique<SourceWatcher>(this);
    client_->addWatcher(watcher_.get());
}

void PulseMicrophoneAccess::setState(Microphone state)
{
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state_);
}
