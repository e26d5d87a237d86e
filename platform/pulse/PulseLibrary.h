#pragma once

#include <QLoggingCategory>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

Q_DECLARE_LOGGING_CATEGORY(lcPulse)

// libpulse, loaded with the process's first sound-server client (after the island's first frame)
// rather than with the app: it and the dozen codec libraries under it cost every launch their
// loading. Its headers give the types and macros; the functions are taken from the library, each
// under its own name. Without the library there is no sound server to follow, which is said once.
class PulseLibrary {
public:
    static const PulseLibrary& instance();

    bool isLoaded() const { return loaded_; }

    decltype(&::pa_context_connect) pa_context_connect = nullptr;
    decltype(&::pa_context_disconnect) pa_context_disconnect = nullptr;
    decltype(&::pa_context_errno) pa_context_errno = nullptr;
    decltype(&::pa_context_get_index) pa_context_get_index = nullptr;
    decltype(&::pa_context_get_server) pa_context_get_server = nullptr;
    decltype(&::pa_context_get_server_info) pa_context_get_server_info = nullptr;
    decltype(&::pa_context_get_sink_info_by_index) pa_context_get_sink_info_by_index = nullptr;
    decltype(&::pa_context_get_sink_info_by_name) pa_context_get_sink_info_by_name = nullptr;
    decltype(&::pa_context_get_source_info_by_index) pa_context_get_source_info_by_index = nullptr;
    decltype(&::pa_context_get_source_info_list) pa_context_get_source_info_list = nullptr;
    decltype(&::pa_context_get_source_output_info) pa_context_get_source_output_info = nullptr;
    decltype(&::pa_context_get_source_output_info_list) pa_context_get_source_output_info_list = nullptr;
    decltype(&::pa_context_get_state) pa_context_get_state = nullptr;
    decltype(&::pa_context_new_with_proplist) pa_context_new_with_proplist = nullptr;
    decltype(&::pa_context_set_sink_mute_by_name) pa_context_set_sink_mute_by_name = nullptr;
    decltype(&::pa_context_set_sink_volume_by_name) pa_context_set_sink_volume_by_name = nullptr;
    decltype(&::pa_context_set_state_callback) pa_context_set_state_callback = nullptr;
    decltype(&::pa_context_set_subscribe_callback) pa_context_set_subscribe_callback = nullptr;
    decltype(&::pa_context_subscribe) pa_context_subscribe = nullptr;
    decltype(&::pa_context_unref) pa_context_unref = nullptr;
    decltype(&::pa_cvolume_avg) pa_cvolume_avg = nullptr;
    decltype(&::pa_cvolume_set) pa_cvolume_set = nullptr;
    decltype(&::pa_cvolume_valid) pa_cvolume_valid = nullptr;
    decltype(&::pa_gettimeofday) pa_gettimeofday = nullptr;
    decltype(&::pa_operation_cancel) pa_operation_cancel = nullptr;
    decltype(&::pa_operation_get_state) pa_operation_get_state = nullptr;
    decltype(&::pa_operation_unref) pa_operation_unref = nullptr;
    decltype(&::pa_proplist_free) pa_proplist_free = nullptr;
    decltype(&::pa_proplist_gets) pa_proplist_gets = nullptr;
    decltype(&::pa_proplist_new) pa_proplist_new = nullptr;
    decltype(&::pa_proplist_sets) pa_proplist_sets = nullptr;
    decltype(&::pa_stream_connect_record) pa_stream_connect_record = nullptr;
    decltype(&::pa_stream_disconnect) pa_stream_disconnect = nullptr;
    decltype(&::pa_stream_drop) pa_stream_drop = nullptr;
    decltype(&::pa_stream_get_context) pa_stream_get_context = nullptr;
    decltype(&::pa_stream_get_state) pa_stream_get_state = nullptr;
    decltype(&::pa_stream_new) pa_stream_new = nullptr;
    decltype(&::pa_stream_peek) pa_stream_peek = nullptr;
    decltype(&::pa_stream_readable_size) pa_stream_readable_size = nullptr;
    decltype(&::pa_stream_set_read_callback) pa_stream_set_read_callback = nullptr;
    decltype(&::pa_stream_set_state_callback) pa_stream_set_state_callback = nullptr;
    decltype(&::pa_stream_unref) pa_stream_unref = nullptr;
    decltype(&::pa_strerror) pa_strerror = nullptr;
    decltype(&::pa_threaded_mainloop_free) pa_threaded_mainloop_free = nullptr;
    decltype(&::pa_threaded_mainloop_get_api) pa_threaded_mainloop_get_api = nullptr;
    decltype(&::pa_threaded_mainloop_lock) pa_threaded_mainloop_lock = nullptr;
    decltype(&::pa_threaded_mainloop_new) pa_threaded_mainloop_new = nullptr;
    decltype(&::pa_threaded_mainloop_set_name) pa_threaded_mainloop_set_name = nullptr;
    decltype(&::pa_threaded_mainloop_start) pa_threaded_mainloop_start = nullptr;
    decltype(&::pa_threaded_mainloop_stop) pa_threaded_mainloop_stop = nullptr;
    decltype(&::pa_threaded_mainloop_unlock) pa_threaded_mainloop_unlock = nullptr;
    decltype(&::pa_timeval_add) pa_timeval_add = nullptr;

private:
    PulseLibrary();

    bool loaded_ = false;
};

// The library's functions, as `libpulse().pa_context_connect(...)`; call them only while
// isLoaded().
inline const PulseLibrary& libpulse() { return PulseLibrary::instance(); }
