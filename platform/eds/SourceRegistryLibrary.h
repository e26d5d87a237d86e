#pragma once

// libedataserver's headers name struct fields `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libedataserver/libedataserver.h>
#pragma pop_macro("signals")

// The data server's source registry and what the address book's client takes of it (sources and
// clients), loaded with the address book's first lookup rather than with the app. The client
// library brings it. It stays loaded once it was: the object types it registers with GLib can't
// be taken back.
class SourceRegistryLibrary {
public:
    static const SourceRegistryLibrary& instance();

    bool isLoaded() const { return loaded_; }

    decltype(&::e_source_registry_new) e_source_registry_new = nullptr;
    decltype(&::e_source_registry_new_finish) e_source_registry_new_finish = nullptr;
    decltype(&::e_source_registry_list_enabled) e_source_registry_list_enabled = nullptr;
    decltype(&::e_source_get_uid) e_source_get_uid = nullptr;
    decltype(&::e_client_get_source) e_client_get_source = nullptr;

private:
    SourceRegistryLibrary();

    bool loaded_ = false;
};
