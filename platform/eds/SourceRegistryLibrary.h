#pragma once

// libedataserver's headers name struct fields `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libedataserver/libedataserver.h>
#pragma pop_macro("signals")

// The data server's source registry and what the calendar's and the address book's clients share
// of it (sources, clients and their errors), loaded with the first of them rather than with the
// app. Both client libraries bring it; its functions are taken here once, for both. It stays
// loaded once it was: the object types it registers with GLib can't be taken back.
class SourceRegistryLibrary {
public:
    static const SourceRegistryLibrary& instance();

    bool isLoaded() const { return loaded_; }

    decltype(&::e_source_registry_new) e_source_registry_new = nullptr;
    decltype(&::e_source_registry_new_finish) e_source_registry_new_finish = nullptr;
    decltype(&::e_source_registry_list_enabled) e_source_registry_list_enabled = nullptr;
    decltype(&::e_source_registry_ref_source) e_source_registry_ref_source = nullptr;
    decltype(&::e_source_get_uid) e_source_get_uid = nullptr;
    decltype(&::e_source_get_display_name) e_source_get_display_name = nullptr;
    decltype(&::e_source_get_extension) e_source_get_extension = nullptr;
    decltype(&::e_source_get_parent) e_source_get_parent = nullptr;
    decltype(&::e_source_selectable_dup_color) e_source_selectable_dup_color = nullptr;
    decltype(&::e_client_get_source) e_client_get_source = nullptr;
    decltype(&::e_client_error_quark) e_client_error_quark = nullptr;

private:
    SourceRegistryLibrary();

    bool loaded_ = false;
};
