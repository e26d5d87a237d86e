#include "platform/pulse/PulseSources.h"

#include "platform/pulse/PulseLibrary.h"

#include <pulse/def.h>
#include <pulse/introspect.h>

#include <algorithm>

void PulseRequests::track(pa_operation* operation)
{
    std::erase_if(operations_, [](pa_operation* kept) {
        if (libpulse().pa_operation_get_state(kept) == PA_OPERATION_RUNNING) return false;
        libpulse().pa_operation_unref(kept);
        return true;
    });
    if (operation) operations_.push_back(operation);
}

void PulseRequests::forget()
{
    for (pa_operation* operation : operations_) libpulse().pa_operation_unref(operation);
    operations_.clear();
}

void PulseRequests::cancel()
{
    for (pa_operation* operation : operations_) libpulse().pa_operation_cancel(operation);
    forget();
}

void PulseSources::list(pa_context* context, PulseRequests& requests)
{
    requests.track(libpulse().pa_context_get_source_info_list(context, &onSource, this));
}

bool PulseSources::follow(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                          PulseRequests& requests)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return false;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        monitors_.erase(index);
        onChange();
    } else {
        requests.track(libpulse().pa_context_get_source_info_by_index(context, index, &onSource, this));
    }
    return true;
}

std::optional<bool> PulseSources::isMonitor(std::uint32_t index) const
{
    const auto found = monitors_.find(index);
    if (found == monitors_.end()) return std::nullopt;
    return found->second;
}

bool PulseSources::hasMicrophone() const
{
    return std::any_of(monitors_.begin(), monitors_.end(), [](const auto& source) { return !source.second; });
}

void PulseSources::onSource(pa_context*, const pa_source_info* info, int, void* userdata)
{
    auto* self = static_cast<PulseSources*>(userdata);
    if (!info) return;
    self->monitors_[info->index] = info->monitor_of_sink != PA_INVALID_INDEX;
    self->onChange();
}
