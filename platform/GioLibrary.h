#pragma once

#include "platform/Gio.h"

// GIO, and GObject under it, loaded with the first use rather than with the app: installed
// apps, GNOME's notification settings and the address books need them, the island at rest does
// not. Loaded once, by whichever thread asks first, and kept: the types GIO registers with
// GObject can't be taken back. The calls are GIO's own, named without their "g_".
class GioLibrary {
public:
    // The library, or null (logged once) when it cannot be loaded or lacks a call.
    static const GioLibrary* get();

    // `instance` is of the type `type` (G_IS_... in GObject's macros).
    bool isA(gpointer instance, GType type) const
    {
        return instance && type_check_instance_is_a(static_cast<GTypeInstance*>(instance), type);
    }
    gulong connect(gpointer instance, const char* signal, GCallback handler, gpointer data) const
    {
        return signal_connect_data(instance, signal, handler, data, nullptr, GConnectFlags(0));
    }

    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_signal_connect_data) signal_connect_data = nullptr;
    decltype(&g_signal_handler_disconnect) signal_handler_disconnect = nullptr;
    decltype(&g_type_check_instance_is_a) type_check_instance_is_a = nullptr;

    decltype(&g_cancellable_new) cancellable_new = nullptr;
    decltype(&g_cancellable_cancel) cancellable_cancel = nullptr;

    decltype(&g_app_info_get_all) app_info_get_all = nullptr;
    decltype(&g_app_info_get_id) app_info_get_id = nullptr;
    decltype(&g_app_info_get_name) app_info_get_name = nullptr;
    decltype(&g_app_info_launch_uris) app_info_launch_uris = nullptr;
    decltype(&g_app_info_monitor_get) app_info_monitor_get = nullptr;
    decltype(&g_desktop_app_info_get_type) desktop_app_info_get_type = nullptr;
    decltype(&g_desktop_app_info_new) desktop_app_info_new = nullptr;
    decltype(&g_desktop_app_info_get_string) desktop_app_info_get_string = nullptr;
    decltype(&g_desktop_app_info_get_startup_wm_class) desktop_app_info_get_startup_wm_class = nullptr;

    decltype(&g_settings_schema_source_get_default) settings_schema_source_get_default = nullptr;
    decltype(&g_settings_schema_source_lookup) settings_schema_source_lookup = nullptr;
    decltype(&g_settings_schema_has_key) settings_schema_has_key = nullptr;
    decltype(&g_settings_schema_get_key) settings_schema_get_key = nullptr;
    decltype(&g_settings_schema_key_get_value_type) settings_schema_key_get_value_type = nullptr;
    decltype(&g_settings_schema_key_unref) settings_schema_key_unref = nullptr;
    decltype(&g_settings_schema_unref) settings_schema_unref = nullptr;
    decltype(&g_settings_new_full) settings_new_full = nullptr;
    decltype(&g_settings_get_boolean) settings_get_boolean = nullptr;
    decltype(&g_settings_set_boolean) settings_set_boolean = nullptr;
    decltype(&g_settings_get_strv) settings_get_strv = nullptr;
    decltype(&g_settings_get_user_value) settings_get_user_value = nullptr;
    decltype(&g_settings_reset) settings_reset = nullptr;

private:
    GioLibrary();
    bool loaded_ = false;
};
