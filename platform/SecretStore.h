#pragma once

#include <QMap>
#include <QString>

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
};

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
