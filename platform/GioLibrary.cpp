#include "platform/GioLibrary.h"

#include "platform/LoadedLibrary.h"

Q_LOGGING_CATEGORY(lcGio, "com.ardwent.halvern.gio")

const GioLibrary* GioLibrary::get()
{
    static const GioLibrary library;
    return library.loaded_ ? &library : nullptr;
}

GioLibrary::GioLibrary()
{
    // GIO brings GObject with it: a symbol looked up in GIO is found in either.
    LoadedLibrary gio(QStringLiteral("gio-2.0"), 0, lcGio(), "GIO");
    const auto take = [&gio](auto& function, const char* name) { return gio.take(function, name); };
#define LUMEVA_TAKE(name) take(name, "g_" #name)
    loaded_ = LUMEVA_TAKE(object_unref) && LUMEVA_TAKE(signal_connect_data) && LUMEVA_TAKE(signal_handler_disconnect) &&
              LUMEVA_TAKE(type_check_instance_is_a) && LUMEVA_TAKE(cancellable_new) &&
              LUMEVA_TAKE(cancellable_cancel) && LUMEVA_TAKE(app_info_get_all) && LUMEVA_TAKE(app_info_get_id) &&
              LUMEVA_TAKE(app_info_get_name) && LUMEVA_TAKE(app_info_launch_uris) &&
              LUMEVA_TAKE(app_info_monitor_get) && LUMEVA_TAKE(desktop_app_info_get_type) &&
              LUMEVA_TAKE(desktop_app_info_new) && LUMEVA_TAKE(desktop_app_info_get_string) &&
              LUMEVA_TAKE(desktop_app_info_get_startup_wm_class) && LUMEVA_TAKE(settings_schema_source_get_default) &&
              LUMEVA_TAKE(settings_schema_source_lookup) && LUMEVA_TAKE(settings_schema_has_key) &&
              LUMEVA_TAKE(settings_schema_get_key) && LUMEVA_TAKE(settings_schema_key_get_value_type) &&
              LUMEVA_TAKE(settings_schema_key_unref) && LUMEVA_TAKE(settings_schema_unref) &&
              LUMEVA_TAKE(settings_new_full) && LUMEVA_TAKE(settings_get_boolean) &&
              LUMEVA_TAKE(settings_set_boolean) && LUMEVA_TAKE(settings_get_strv) &&
              LUMEVA_TAKE(settings_get_user_value) && LUMEVA_TAKE(settings_reset);
#undef LUMEVA_TAKE
}
