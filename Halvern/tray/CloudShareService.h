#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class Clipboard;
class QNetworkReply;
class SettingsStore;
class Scheduler;
class SecretStore;
class SignInListener;
struct SecretLookup;

// Shares dropped files as a public link in the user's own Google Drive. It signs in through
// the browser (OAuth with PKCE and a loopback redirect) when no account is linked, keeps the
// refresh token in the desktop's keyring (never in a file), uploads the files into the
// "Lumeva" folder (several files into a sub-folder per drop), opens the shared item to anyone
// with the link and puts that link on the clipboard. One run at a time: a new share or sign-in
// supersedes the running one, and only the current run may change the phase.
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

    // Opens the consent page in the user's browser; false when nothing could open it.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    // What the service works with; each pointer outlives the service. Without a secret store no
    // sign-in can be kept; without a clipboard the link is only shown; without a state file the
    // folder is looked up on every share.
    struct Environment {
        SecretStore* secrets = nullptr;
        Clipboard* clipboard = nullptr;
        SettingsStore* state = nullptr;  // "cloudShareFolderID"
        BrowserOpener openBrowser;
        // The three Google addresses, read at each use: sign-in, tokens, Drive and uploads.
        std::function<QString()> authBaseURL;
        std::function<QString()> tokenBaseURL;
        std::function<QString()> apiBaseURL;
        // The address the test-user hint names; empty takes the build's.
        QString supportAddress;
        // The wall clock for the name of a drop's folder.
        std::function<QDateTime()> now;
    };

    // The messages of the service's own failures.
    static const QString notConfiguredMessage;
    static const QString notConnectedMessage;

    Q_PROPERTY(CloudShareService::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

    CloudShareService(Scheduler& scheduler, Environment environment, QObject* parent = nullptr);
    ~CloudShareService() override;

    const Phase& phase() const { return phase_; }
    void setPhase(Phase phase);
    // Whether a refresh token is kept. Not known until `refreshConnection` or a share has read
    // the keyring (false until then): reading it may start the keyring service.
    bool isConnected() const { return isConnected_; }
    void setConnected(bool connected);
    // Reads on a worker whether the keyring holds a sign-in, and follows it in `isConnected`.
    void refreshConnection();

    // The OAuth client the user entered; empty stands for the build's own client.
    QString clientID;
    // Gives the client secret the user entered. Asked only when the client is needed, never at
    // start: the secret lives in the keyring, whose service the asking may start.
    std::function<QString()> clientSecret;
    // Whether both the effective client identifier and secret are non-empty; the secret is not
    // asked for without an identifier.
    bool clientConfigured() const;
    // Whether `connect` can sign in at all.
    bool signInAvailable() const { return true; }

    // The files of the latest non-empty share, for "Try Again".
    const QList<QUrl>& lastURLs() const { return lastURLs_; }
    // "12 MB of 48 MB · to your Drive" while an upload with bytes to send runs; else nothing.
    std::optional<QString> progressText() const;

    // Uploads `files` and puts their link on the clipboard, signing in first when needed.
    void share(const QList<QUrl>& files);
    // Runs a sign-in by itself.
    void connect();
    // Stops the running share or sign-in and its listener; the phase becomes idle.
    void cancel();
    // Returns a finished phase (completed, failed) to idle; leaves a running one alone.
    void reset();
    // Puts the finished link, exactly as Drive gave it, on the clipboard again as its only
    // content; nothing outside `completed`.
    void copyLink();
    // Forgets the account: cancels, removes the refresh token, forgets the access token.
    void disconnect();

    // The port of the sign-in waiting for the browser; nothing while none waits.
    std::optional<quint16> listenerPort() const;
    // The network the service's requests go through.
    QNetworkAccessManager& network() { return network_; }

signals:
    void phaseChanged(const CloudShareService::Phase& phase);
    void isConnectedChanged(bool isConnected);

private:
    using Step = std::function<void()>;
    template <typename T>
    using Then = std::function<void(const T&)>;

    struct Answer {
        int status = 0;  // 0 without an HTTP answer
        QJsonObject object;
        QNetworkReply* reply = nullptr;  // for headers; valid only inside the callback
    };

    quint64 begin();
    bool isCurrent(quint64 run) const { return run == run_ && running_; }
    void finish(quint64 run, const std::optional<QString>& failure);
    void stopRunning();

    void run(quint64 run, const QList<QUrl>& files);
    void upload(quint64 run, const QList<QUrl>& files);
    void uploadEach(quint64 run, const QList<QUrl>& files, int index, const QString& folder, Step done);
    void authorize(quint64 run, Step next);
    void exchange(quint64 run, const QString& code, quint16 port, const QString& verifier, Step next);
    void withAccessToken(quint64 run, Then<QString> next);
    void forgetAccount();

    // Sends a request of the run and hands its JSON answer on; transport failures end the run.
    void send(quint64 run, QNetworkReply* reply, Then<Answer> next);
    // A 2xx JSON answer, or the run ends with Google's message.
    void jsonRequest(quint64 run, QNetworkReply* reply, Then<QJsonObject> next);
    void tokenRequest(quint64 run, const QByteArray& form, Then<QJsonObject> next);
    void driveRequest(quint64 run, const QByteArray& method, const QString& path,
                      const QList<QPair<QString, QString>>& query, const std::optional<QJsonObject>& body,
                      Then<QJsonObject> next);
    void productFolder(quint64 run, Then<QString> next);
    void createFolder(quint64 run, const QString& name, const std::optional<QString>& parent, Then<QString> next);
    void uploadFile(quint64 run, const QUrl& file, const QString& folder, Then<QString> next);
    void sendFile(quint64 run, const QUrl& session, const QUrl& file, Then<QString> next);
    void noteProgress(qint64 sentInCurrent);
    void putOnClipboard(const QString& link);

    // Runs a keyring call on a worker and hands its result back on this thread, if the service
    // still exists.
    struct KeyringJobs;
    template <typename Result>
    void onKeyringWorker(std::function<Result()> call, std::function<void(const Result&)> then);
    void readRefreshToken(std::function<void(const SecretLookup&)> then);
    void storeRefreshToken(const QString& token, std::function<void(const std::optional<QString>&)> then);

    std::optional<QUrl> base(const std::function<QString()>& setting) const;
    QString effectiveClientID() const;
    QString effectiveClientSecret() const;

    Scheduler& scheduler_;
    Environment environment_;
    QNetworkAccessManager network_;
    Phase phase_;
    bool isConnected_ = false;
    bool connectionKnown_ = false;
    quint64 accountChanges_ = 0;  // drops keyring reads that an account change overtook
    QList<QUrl> lastURLs_;

    quint64 run_ = 0;
    bool running_ = false;
    QList<QPointer<QNetworkReply>> inFlight_;
    std::unique_ptr<SignInListener> listener_;

    std::shared_ptr<KeyringJobs> keyringJobs_;
    std::optional<QString> accessToken_;
    double accessTokenExpiry_ = -std::numeric_limits<double>::infinity();  // continuous clock

    qint64 totalBytes_ = 0;
    qint64 sentBeforeCurrent_ = 0;
    QString currentLabel_;
};
