#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// The result of looking a secret up: its value, no such secret, or a store that could not
// answer (then nothing is known about the secret).
struct SecretLookup {
    enum class Status { found, missing, failed };

    Status status = Status::missing;
    QString value;  // when found
    QString error;  // when failed

    static SecretLookup found(QString value) { return {Status::found, std::move(value), {}}; }
    static SecretLookup missing() { return {}; }
    static SecretLookup failed(QString error) { return {Status::failed, {}, std::move(error)}; }
};

// Secrets the user entered (passwords, client secrets), kept out of the settings file, each
// under a (service, account) pair. `write` and `remove` return the failure's message, or
// nothing when they succeeded; removing a secret that is not there succeeds.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual SecretLookup read(const QString& service, const QString& account) = 0;
    [[nodiscard]] virtual std::optional<QString> write(const QString& service, const QString& account,
                                                       const QString& value) = 0;
    [[nodiscard]] virtual std::optional<QString> remove(const QString& service, const QString& account) = 0;

    // The desktop's Secret Service: the user's login keyring.
    static std::unique_ptr<SecretStore> create();
};
