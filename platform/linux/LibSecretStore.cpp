#include "platform/SecretStore.h"
#include "platform/linux/LibSecretStore.h"

#include "platform/LoadedLibrary.h"

#include <QLoggingCategory>

// GLib's headers use `signals` as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

Q_LOGGING_CATEGORY(lcSecrets, "com.ardwent.halvern.secrets")

namespace {

// libsecret's password calls, loaded with the first secret read or written rather than with the
// app (it brings its own crypto libraries, and no secret is needed to start). Loaded once, by
// whichever thread asks first, and kept: the object types it registers with GLib can't be taken
// back.
class SecretLibrary {
public:
    static const SecretLibrary& instance()
    {
        static const SecretLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&secret_service_disconnect) disconnect = nullptr;

private:
    SecretLibrary()
    {
        LoadedLibrary secret(QStringLiteral("secret-1"), 0, lcSecrets(), "libsecret");
        const auto take = [&secret](auto& function, const char* name) { return secret.take(function, name); };
        loaded_ = take(lookup, "secret_password_lookup_sync") && take(store, "secret_password_store_sync") &&
                  take(clear, "secret_password_clear_sync") && take(freePassword, "secret_password_free") &&
                  take(disconnect, "secret_service_disconnect");
    }

    bool loaded_ = false;
};

QString unloadedMessage() { return QStringLiteral("The secret service's library could not be loaded."); }

// Items of this app carry two attributes, the service and the account, and nothing else.
const SecretSchema* schema()
{
    static const SecretSchema schema = {
        "com.lumeva.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorDeleter>;

QString messageOf(const GError* error, const char* fallback)
{
    return error ? QString::fromUtf8(error->message) : QString::fromUtf8(fallback);
}

}  // namespace

std::unique_ptr<SecretStore> SecretStore::create() { return std::make_unique<LibSecretStore>(); }

SecretLookup LibSecretStore::read(const QString& service, const QString& account)
{
    const SecretLibrary& libsecret = SecretLibrary::instance();
    if (!libsecret.isLoaded()) return SecretLookup::failed(unloadedMessage());
    GError* rawError = nullptr;
    gchar* password = libsecret.lookup(schema(), nullptr, &rawError, "service", service.toUtf8().constData(), "account",
                                       account.toUtf8().constData(), nullptr);
    const ErrorPointer error(rawError);
    if (error) return SecretLookup::failed(messageOf(error.get(), ""));
    if (!password) return SecretLookup::missing();
    SecretLookup found = SecretLookup::found(QString::fromUtf8(password));
    libsecret.freePassword(password);  // wipes the copy before freeing it
    return found;
}

std::optional<QString> LibSecretStore::write(const QString& service, const QString& account, const QString& value)
{
    const SecretLibrary& libsecret = SecretLibrary::instance();
    if (!libsecret.isLoaded()) return unloadedMessage();
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    QByteArray secret = value.toUtf8();
    GError* rawError = nullptr;
    const gboolean stored =
        libsecret.store(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr, &rawError,
                        "service", service.toUtf8().constData(), "account", account.toUtf8().constData(), nullptr);
    secret.fill('\0');
    const ErrorPointer error(rawError);
    if (error || !stored) return messageOf(error.get(), "The secret service did not store the secret.");
    return std::nullopt;
}

std::optional<QString> LibSecretStore::remove(const QString& service, const QString& account)
{
    const SecretLibrary& libsecret = SecretLibrary::instance();
    if (!libsecret.isLoaded()) return unloadedMessage();
    GError* rawError = nullptr;
    // Returns false without an error when there was nothing to remove.
    libsecret.clear(schema(), nullptr, &rawError, "service", service.toUtf8().constData(), "account",
                    account.toUtf8().constData(), nullptr);
    const ErrorPointer error(rawError);
    if (error) return messageOf(error.get(), "");
    return std::nullopt;
}

void LibSecretStore::disconnect()
{
    const SecretLibrary& libsecret = SecretLibrary::instance();
    if (libsecret.isLoaded()) libsecret.disconnect();
}
