#include "platform/eds/SourceRegistryLibrary.h"

#include "platform/LoadedLibrary.h"
#include "platform/eds/MailProviders.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSourceRegistry, "com.ardwent.halvern.sourceregistry")

const SourceRegistryLibrary& SourceRegistryLibrary::instance()
{
    static const SourceRegistryLibrary library;
    return library;
}

SourceRegistryLibrary::SourceRegistryLibrary()
{
    LoadedLibrary server(QStringLiteral("edataserver-1.2"), 27, lcSourceRegistry(), "The data server's client library",
                         LoadedLibrary::Missing::inform);
    if (!server.isOpen()) return;
    const auto take = [&server](auto& function, const char* name) { return server.take(function, name); };
    loaded_ = take(e_source_registry_new, "e_source_registry_new") &&
              take(e_source_registry_new_finish, "e_source_registry_new_finish") &&
              take(e_source_registry_list_enabled, "e_source_registry_list_enabled") &&
              take(e_source_get_uid, "e_source_get_uid") && take(e_client_get_source, "e_client_get_source");
    // The mail library came with it; no source was made yet.
    MailProviders::readEmptyList();
}
