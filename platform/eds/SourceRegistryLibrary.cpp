#include "platform/eds/SourceRegistryLibrary.h"

#include "platform/LoadedLibrary.h"
#include "platform/eds/MailProviders.h"

#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSourceRegistry, "com.ardwent.halvern.sourceregistry")

const SourceRegistryLibrary& SourceRegistryLibrary::instance()
{
    static const SourceRegistryLibrary library;
    return library;
}

SourceRegistryLibrary::SourceRegistryLibrary()
{
    QLibrary server(QStringLiteral("edataserver-1.2"), 27);
    if (!server.load()) {
        qCInfo(lcSourceRegistry) << "The data server's client library cannot be loaded:" << server.errorString();
        return;
    }
    const auto take = [&server](auto& function, const char* name) { return resolveInto(server, function, name); };
    loaded_ = take(e_source_registry_new, "e_source_registry_new") &&
              take(e_source_registry_new_finish, "e_source_registry_new_finish") &&
              take(e_source_registry_list_enabled, "e_source_registry_list_enabled") &&
              take(e_source_get_uid, "e_source_get_uid") && take(e_client_get_source, "e_client_get_source");
    if (!loaded_) qCWarning(lcSourceRegistry) << "The data server's client library lacks a function it needs";
    // The mail library came with it; no source was made yet.
    MailProviders::readEmptyList();
}
