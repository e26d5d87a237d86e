#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Shares dropped files as a public Drive link. The sign-in, the upload and the keychain come
// with the Drive backend; for now the service keeps its phase, its client settings and the
// files of the latest share.
class CloudShareService final : public QObject {
    Q_OBJECT

public:
    // The state of the link sharing.
    struct Phase {
        enum class Kind { uploading, completed, failed, idle, connecting };

        Kind kind = Kind::idle;
        QString text;         // uploading: the name shown; completed: the link; failed: the message
        double fraction = 0;  // uploading: the part of all bytes sent, 0 to 1

        static Phase uploading(QString name, double fraction) { return {Kind::uploading, std::move(name), fraction}; }
        static Phase completed(QString link) { return {Kind::completed, std::move(link), 0}; }
        static Phase failed(QString message) { return {Kind::failed, std::move(message), 0}; }
        static Phase idle() { return {}; }
        static Phase connecting() { return {Kind::connecting, {}, 0}; }

        bool isUploading() const { return kind == Kind::uploading; }

        friend bool operator==(const Phase&, const Phase&) = default;
    };

    Q_PROPERTY(CloudShareService::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

    using QObject::QObject;

    const Phase& phase() const { return phase_; }
    void setPhase(Phase phase);
    bool isConnected() const { return isConnected_; }
    void setConnected(bool connected);

    // The OAuth client the user entered; empty stands for the build's own client.
    QString clientID;
    // Gives the client secret the user entered. Asked only when the client is needed, never at
    // start: the secret lives in the keyring, whose service the asking may start.
    std::function<QString()> clientSecret;
    // Whether both the effective client identifier and secret are non-empty; the secret is not
    // asked for without an identifier.
    bool clientConfigured() const;
    // Whether `connect` can sign in at all: not until the Drive backend brings the browser
    // sign-in, so nothing offers it before.
    bool signInAvailable() const { return false; }

    // Called right after every assignment of `phase`; the callee reads `phase`.
    std::function<void()> onPhaseChange;

    // The files of the latest non-empty share, for "Try Again".
    const QList<QUrl>& lastURLs() const { return lastURLs_; }

    void share(const QList<QUrl>& files);
    void connect();
    // Stops the running share or sign-in; the phase becomes idle.
    void cancel();
    // Forgets the account.
    void disconnect();

signals:
    void phaseChanged(const CloudShareService::Phase& phase);
    void isConnectedChanged(bool isConnected);

private:
    Phase phase_;
    bool isConnected_ = false;
    QList<QUrl> lastURLs_;
};
