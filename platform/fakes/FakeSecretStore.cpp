#include "platform/fakes/FakeSecretStore.h"

SecretLookup FakeSecretStore::read(const QString& service, const QString& account)
{
    ++reads;
    if (readError) return SecretLookup::failed(*readError);
    const auto item = secrets.constFind({service, account});
    return item == secrets.cend() ? SecretLookup::missing() : SecretLookup::found(*item);
}

std::optional<QString> FakeSecretStore::write(const QString& service, const QString& account, const QString& value)
{
    ++changes;
    if (writeError) return writeError;
    secrets.insert({service, account}, value);
    return std::nullopt;
}

std::optional<QString> FakeSecretStore::remove(const QString& service, const QString& account)
{
    ++changes;
    if (removeError) return removeError;
    secrets.remove({service, account});
    return std::nullopt;
}
