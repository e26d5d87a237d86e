#include "platform/pulse/PulseLibrary.h"

#include "platform/LoadedLibrary.h"

Q_LOGGING_CATEGORY(lcPulse, "com.ardwent.halvern.pulseaudio")

const PulseLibrary& PulseLibrary::instance()
{
    static const PulseLibrary library;
    return library;
}

PulseLibrary::PulseLibrary()
{
    LoadedLibrary pulse(QStringLiteral("pulse"), 0, lcPulse(), "The sound server's client library (libpulse)");
    if (!pulse.isOpen()) return;
    const auto take = [&pulse](auto& function, const char* name) { return pulse.take(function, name); };
    loaded_ =
        take(pa_context_connect, "pa_context_connect") && take(pa_context_disconnect, "pa_context_disconnect") &&
        take(pa_context_errno, "pa_context_errno") && take(pa_context_get_index, "pa_context_get_index") &&
        take(pa_context_get_server, "pa_context_get_server") &&
        take(pa_context_get_server_info, "pa_context_get_server_info") &&
        take(pa_context_get_sink_info_by_index, "pa_context_get_sink_info_by_index") &&
        take(pa_context_get_sink_info_by_name, "pa_context_get_sink_info_by_name") &&
        take(pa_context_get_source_info_by_index, "pa_context_get_source_info_by_index") &&
        take(pa_context_get_source_info_list, "pa_context_get_source_info_list") &&
        take(pa_context_get_source_output_info, "pa_context_get_source_output_info") &&
        take(pa_context_get_source_output_info_list, "pa_context_get_source_output_info_list") &&
        take(pa_context_get_state, "pa_context_get_state") &&
        take(pa_context_new_with_proplist, "pa_context_new_with_proplist") &&
        take(pa_context_set_sink_mute_by_name, "pa_context_set_sink_mute_by_name") &&
        take(pa_context_set_sink_volume_by_name, "pa_context_set_sink_volume_by_name") &&
        take(pa_context_set_state_callback, "pa_context_set_state_callback") &&
        take(pa_context_set_subscribe_callback, "pa_context_set_subscribe_callback") &&
        take(pa_context_subscribe, "pa_context_subscribe") && take(pa_context_unref, "pa_context_unref") &&
        take(pa_cvolume_avg, "pa_cvolume_avg") && take(pa_cvolume_set, "pa_cvolume_set") &&
        take(pa_cvolume_valid, "pa_cvolume_valid") && take(pa_gettimeofday, "pa_gettimeofday") &&
        take(pa_operation_cancel, "pa_operation_cancel") && take(pa_operation_get_state, "pa_operation_get_state") &&
        take(pa_operation_unref, "pa_operation_unref") && take(pa_proplist_free, "pa_proplist_free") &&
        take(pa_proplist_gets, "pa_proplist_gets") && take(pa_proplist_new, "pa_proplist_new") &&
        take(pa_proplist_sets, "pa_proplist_sets") && take(pa_stream_connect_record, "pa_stream_connect_record") &&
        take(pa_stream_disconnect, "pa_stream_disconnect") && take(pa_stream_drop, "pa_stream_drop") &&
        take(pa_stream_get_context, "pa_stream_get_context") && take(pa_stream_get_state, "pa_stream_get_state") &&
        take(pa_stream_new, "pa_stream_new") && take(pa_stream_peek, "pa_stream_peek") &&
        take(pa_stream_readable_size, "pa_stream_readable_size") &&
        take(pa_stream_set_read_callback, "pa_stream_set_read_callback") &&
        take(pa_stream_set_state_callback, "pa_stream_set_state_callback") &&
        take(pa_stream_unref, "pa_stream_unref") && take(pa_strerror, "pa_strerror") &&
        take(pa_threaded_mainloop_free, "pa_threaded_mainloop_free") &&
        take(pa_threaded_mainloop_get_api, "pa_threaded_mainloop_get_api") &&
        take(pa_threaded_mainloop_lock, "pa_threaded_mainloop_lock") &&
        take(pa_threaded_mainloop_new, "pa_threaded_mainloop_new") &&
        take(pa_threaded_mainloop_set_name, "pa_threaded_mainloop_set_name") &&
        take(pa_threaded_mainloop_start, "pa_threaded_mainloop_start") &&
        take(pa_threaded_mainloop_stop, "pa_threaded_mainloop_stop") &&
        take(pa_threaded_mainloop_unlock, "pa_threaded_mainloop_unlock") && take(pa_timeval_add, "pa_timeval_add");
}
