#pragma once

#include "platform/SecretStore.h"

// A secret store in memory for tests, whose calls can be made to fail.
class FakeSecretStore final : public SecretStore {
public:
    using Key = std::pair<QString, QString>;  // (service, account)

    QMap<Key, QString> secrets;
    // When set, the corresponding calls fail with this message and change nothing.
    std::optional<QString> readError;
    std::optional<QString> writeError;
    std::optional<QString> removeError;
    // How often the store was read, and written or removed from, failed calls included.
    int reads = 0;
    int changes = 0;

    SecretLookup read(const QString& service, const QString& account) override;
    std::optional<QString> write(const QString& service, const QString& account, const QString& value) override;
    std::optional<QString> remove(const QString& service, const QString& account) override;
};
