#include "platform/SecretStore.h"
#include "platform/linux/LibSecretStore.h"

// GLib's headers use `signals` as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace {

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
    GError* rawError = nullptr;
    gchar* password = secret_password_lookup_sync(schema(), nullptr, &rawError, "service", service.toUtf8().constData(),
                                                  "account", account.toUtf8().constData(), nullptr);
    const ErrorPointer error(rawError);
    if (error) return SecretLookup::failed(messageOf(error.get(), ""));
    if (!password) return SecretLookup::missing();
    SecretLookup found = SecretLookup::found(QString::fromUtf8(password));
    secret_password_free(password);  // wipes the copy before freeing it
    return found;
}

std::optional<QString> LibSecretStore::write(const QString& service, const QString& account, const QString& value)
{
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    QByteArray secret = value.toUtf8();
    GError* rawError = nullptr;
    const gboolean stored = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr, &rawError, "service",
        service.toUtf8().constData(), "account", account.toUtf8().constData(), nullptr);
    secret.fill('\0');
    const ErrorPointer error(rawError);
    if (error || !stored) return messageOf(error.get(), "The secret service did not store the secret.");
    return std::nullopt;
}

std::optional<QString> LibSecretStore::remove(const QString& service, const QString& account)
{
    GError* rawError = nullptr;
    // Returns false without an error when there was nothing to remove.
    secret_password_clear_sync(schema(), nullptr, &rawError, "service", service.toUtf8().constData(), "account",
                               account.toUtf8().constData(), nullptr);
    const ErrorPointer error(rawError);
    if (error) return messageOf(error.get(), "");
    return std::nullopt;
}

void LibSecretStore::disconnect() { secret_service_disconnect(); }
