#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A watcher's requests in flight to the sound server, kept so that they can be cancelled when
// the watcher goes. Used on the client's thread only.
class PulseRequests {
public:
    PulseRequests() = default;
    PulseRequests(const PulseRequests&) = delete;
    PulseRequests& operator=(const PulseRequests&) = delete;
    ~PulseRequests() { forget(); }

    // Keeps `operation` (none is fine); those done are let go of here.
    void track(pa_operation* operation);
    // Lets go of every request; their answers may still come.
    void forget();
    // No answer comes any more.
    void cancel();

private:
    std::vector<pa_operation*> operations_;
};

// The server's sources as a microphone reader needs them: which are the monitors of outputs.
// Filled by listing them once the connection is ready, then by their change events. Used on
// the client's thread only.
class PulseSources {
public:
    // Called after every change of the table.
    std::function<void()> onChange = [] {};

    void list(pa_context* context, PulseRequests& requests);
    // Follows a source event; false for an event of another facility, left to the caller.
    bool follow(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, PulseRequests& requests);
    void clear() { monitors_.clear(); }

    // Whether the source is an output's monitor; none for a source not known.
    std::optional<bool> isMonitor(std::uint32_t index) const;
    // Whether some source is not a monitor: a microphone, a line in, a virtual source.
    bool hasMicrophone() const;

private:
    static void onSource(pa_context*, const pa_source_info* info, int, void* userdata);

    std::map<std::uint32_t, bool> monitors_;  // source index → whether it is a monitor
};
