#pragma once

#include "platform/SecretStore.h"

// The desktop's Secret Service (the login keyring) through libsecret. Calls block until the
// service answers, which includes the user answering an unlock prompt.
class LibSecretStore final : public SecretStore {
public:
    SecretLookup read(const QString& service, const QString& account) override;
    std::optional<QString> write(const QString& service, const QString& account, const QString& value) override;
    std::optional<QString> remove(const QString& service, const QString& account) override;

    // Drops the process's connection to the Secret Service; the next call connects again,
    // on the session bus current at that moment.
    static void disconnect();
};
