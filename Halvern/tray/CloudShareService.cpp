#include "tray/CloudShareService.h"

#include "foundation/ByteCountText.h"
#include "foundation/Haptics.h"
#include "foundation/Publish.h"
#include "foundation/Scheduler.h"
#include "foundation/SettingsStore.h"
#include "foundation/WebServiceReply.h"
#include "platform/Clipboard.h"
#include "platform/SecretStore.h"
#include "tray/DriveSignIn.h"
#include "tray/SignInListener.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMimeData>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString defaultClientID = QStringLiteral(LUMEVA_CLOUD_SHARE_CLIENT_ID);
const QString defaultClientSecret = QStringLiteral(LUMEVA_CLOUD_SHARE_CLIENT_SECRET);
const QString defaultSupportAddress = QStringLiteral(LUMEVA_CLOUD_SHARE_SUPPORT_ADDRESS);

const QString folderKey = QStringLiteral("cloudShareFolderID");
const QString folderType = QStringLiteral("application/vnd.google-apps.folder");
const QString productFolderName = QStringLiteral("Lumeva");

// Every request carries its own time-out.
webservice::Limits requestLimits()
{
    webservice::Limits limits;
    limits.transferTimeoutMs = 60'000;
    return limits;
}

QNetworkRequest formRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

qint64 sizeOf(const QUrl& file)
{
    const QFileInfo info(file.toLocalFile());
    return info.isFile() ? std::max<qint64>(info.size(), 0) : 0;
}

// Keyring calls block (the keyring may ask the user to unlock it), so they run on a thread of
// their own, one at a time, in the order they were made.
std::mutex& keyringOrder()
{
    static std::mutex order;
    return order;
}

}  // namespace

// The keyring calls still running, so the service can wait for them before the store goes.
struct CloudShareService::KeyringJobs {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;

    // Waits a while for running calls; a call stuck on an unlock prompt is left to finish alone.
    void wait()
    {
        std::unique_lock lock(mutex);
        done.wait_for(lock, std::chrono::seconds(5), [this] { return running == 0; });
    }
};

template <typename Result>
void CloudShareService::onKeyringWorker(std::function<Result()> call, std::function<void(const Result&)> then)
{
    QPointer<QObject> guard(this);
    std::shared_ptr<KeyringJobs> jobs = keyringJobs_;
    {
        const std::lock_guard lock(jobs->mutex);
        ++jobs->running;
    }
    std::thread([guard, jobs, call = std::move(call), then = std::move(then)] {
        Result result = [&] {
            const std::lock_guard lock(keyringOrder());
            return call();
        }();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then, result] {
                if (guard) then(result);
            },
            Qt::QueuedConnection);
        const std::lock_guard lock(jobs->mutex);
        --jobs->running;
        jobs->done.notify_all();
    }).detach();
}

const QString CloudShareService::notConfiguredMessage = QStringLiteral(
    "This build has no Google Drive client: it gets one when built with "
    "LUMEVA_CLOUD_SHARE_CLIENT_ID and LUMEVA_CLOUD_SHARE_CLIENT_SECRET.");
const QString CloudShareService::notConnectedMessage =
    QStringLiteral("Google Drive isn't connected — connect it in Settings → Sharing.");

CloudShareService::CloudShareService(Scheduler& scheduler, Environment environment, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , environment_(std::move(environment))
    , keyringJobs_(std::make_shared<KeyringJobs>())
{
}

CloudShareService::~CloudShareService()
{
    stopRunning();
    keyringJobs_->wait();
}

void CloudShareService::setPhase(Phase phase)
{
    phase_ = std::move(phase);
    emit phaseChanged(phase_);
}

void CloudShareService::setConnected(bool connected)
{
    connectionKnown_ = true;
    publish(this, isConnected_, connected, &CloudShareService::isConnectedChanged);
}

void CloudShareService::refreshConnection()
{
    const quint64 changes = accountChanges_;
    readRefreshToken([this, changes](const SecretLookup& lookup) {
        if (changes != accountChanges_) return;
        setConnected(lookup.status == SecretLookup::Status::found);
    });
}

QString CloudShareService::effectiveClientID() const { return clientID.isEmpty() ? defaultClientID : clientID; }

QString CloudShareService::effectiveClientSecret() const
{
    const QString entered = clientSecret ? clientSecret() : QString();
    return entered.isEmpty() ? defaultClientSecret : entered;
}

bool CloudShareService::clientConfigured() const
{
    if (effectiveClientID().isEmpty()) return false;
    return !effectiveClientSecret().isEmpty();
}

std::optional<QString> CloudShareService::progressText() const
{
    if (!phase_.isUploading() || totalBytes_ <= 0) return std::nullopt;
    const auto sent = static_cast<qint64>(phase_.fraction * double(totalBytes_));
    return byteCountText(sent) + QStringLiteral(" of ") + byteCountText(totalBytes_) +
           QStringLiteral(" · to your Drive");
}

std::optional<quint16> CloudShareService::listenerPort() const
{
    if (!listener_ || !listener_->isListening()) return std::nullopt;
    return listener_->port();
}

std::optional<QUrl> CloudShareService::base(const std::function<QString()>& setting) const
{
    return webservice::serviceBase(setting ? setting() : QString());
}

// ---- Runs ----------------------------------------------------------------------------------

quint64 CloudShareService::begin()
{
    stopRunning();
    running_ = true;
    return ++run_;
}

void CloudShareService::stopRunning()
{
    // Whatever the stopped run was waiting for can no longer reach it.
    ++run_;
    running_ = false;
    listener_.reset();
    const QList<QPointer<QNetworkReply>> replies = std::exchange(inFlight_, {});
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply) reply->abort();
    }
}

void CloudShareService::finish(quint64 run, const std::optional<QString>& failure)
{
    if (!isCurrent(run)) return;
    running_ = false;
    listener_.reset();
    setPhase(failure ? Phase::failed(*failure) : Phase::idle());
}

void CloudShareService::share(const QList<QUrl>& files)
{
    if (files.isEmpty()) return;
    lastURLs_ = files;
    run(begin(), files);
}

void CloudShareService::connect()
{
    const quint64 run = begin();
    setPhase(Phase::connecting());
    authorize(run, [this, run] { finish(run, std::nullopt); });
}

void CloudShareService::cancel()
{
    stopRunning();
    setPhase(Phase::idle());
}

void CloudShareService::reset()
{
    if (phase_.kind == Phase::Kind::uploading || phase_.kind == Phase::Kind::connecting) return;
    setPhase(Phase::idle());
}

void CloudShareService::copyLink()
{
    if (phase_.kind == Phase::Kind::completed) putOnClipboard(phase_.text);
}

void CloudShareService::putOnClipboard(const QString& link)
{
    if (!environment_.clipboard) return;
    auto* content = new QMimeData;
    content->setData(QStringLiteral("text/plain"), link.toUtf8());
    environment_.clipboard->setContent(content);
}

void CloudShareService::disconnect()
{
    cancel();
    forgetAccount();
}

void CloudShareService::forgetAccount()
{
    ++accountChanges_;
    accessToken_.reset();
    accessTokenExpiry_ = -std::numeric_limits<double>::infinity();
    setConnected(false);
    if (SecretStore* secrets = environment_.secrets) {
        onKeyringWorker<std::optional<QString>>(
            [secrets] { return secrets->remove(drive::keyringService, drive::keyringAccount); },
            [](const std::optional<QString>&) {});
    }
}

void CloudShareService::run(quint64 run, const QList<QUrl>& files)
{
    const auto signedIn = [this, run, files] { upload(run, files); };
    if (connectionKnown_ && isConnected_) {
        signedIn();
        return;
    }
    const auto signIn = [this, run, signedIn] {
        setPhase(Phase::connecting());
        authorize(run, signedIn);
    };
    if (connectionKnown_) {
        signIn();
        return;
    }
    // The keyring is read only now that a share needs it.
    const quint64 changes = accountChanges_;
    readRefreshToken([this, run, changes, signedIn, signIn](const SecretLookup& lookup) {
        if (changes == accountChanges_) setConnected(lookup.status == SecretLookup::Status::found);
        if (!isCurrent(run)) return;
        if (isConnected_) {
            signedIn();
        } else {
            signIn();
        }
    });
}

void CloudShareService::upload(quint64 run, const QList<QUrl>& files)
{
    totalBytes_ = 0;
    for (const QUrl& file : files) totalBytes_ += sizeOf(file);
    sentBeforeCurrent_ = 0;
    currentLabel_ = files.size() == 1 ? files.first().fileName() : QStringLiteral("%1 files").arg(files.size());
    setPhase(Phase::uploading(currentLabel_, 0));

    const auto publish = [this, run](const QString& item) {
        driveRequest(run, "POST", QStringLiteral("/drive/v3/files/%1/permissions").arg(item), {},
                     QJsonObject{{"role", "reader"}, {"type", "anyone"}}, [this, run, item](const QJsonObject&) {
                         driveRequest(run, "GET", QStringLiteral("/drive/v3/files/%1").arg(item),
                                      {{QStringLiteral("fields"), QStringLiteral("webViewLink")}}, std::nullopt,
                                      [this, run](const QJsonObject& answer) {
                                          const auto link = drive::stringField(answer, QStringLiteral("webViewLink"));
                                          if (!link)
                                              return finish(run, QStringLiteral("Drive didn't return a share link."));
                                          putOnClipboard(*link);
                                          Haptics::tap();
                                          running_ = false;
                                          setPhase(Phase::completed(*link));
                                      });
                     });
    };

    productFolder(run, [this, run, files, publish](const QString& folder) {
        if (files.size() == 1) {
            uploadFile(run, files.first(), folder, publish);
            return;
        }
        const QDateTime now = environment_.now ? environment_.now() : QDateTime::currentDateTime();
        const QString name =
            QStringLiteral("Drop ") + QLocale::system().toString(now, QStringLiteral("MMM d 'at' h.mm AP"));
        createFolder(run, name, folder, [this, run, files, publish](const QString& dropFolder) {
            uploadEach(run, files, 0, dropFolder, [publish, dropFolder] { publish(dropFolder); });
        });
    });
}

void CloudShareService::uploadEach(quint64 run, const QList<QUrl>& files, int index, const QString& folder, Step done)
{
    if (index == files.size()) {
        done();
        return;
    }
    uploadFile(run, files.at(index), folder, [this, run, files, index, folder, done](const QString&) {
        sentBeforeCurrent_ += sizeOf(files.at(index));
        uploadEach(run, files, index + 1, folder, done);
    });
}

// ---- Sign-in -------------------------------------------------------------------------------

void CloudShareService::authorize(quint64 run, Step next)
{
    if (!clientConfigured()) return finish(run, notConfiguredMessage);
    const std::optional<QUrl> authBase = base(environment_.authBaseURL);
    if (!authBase) return finish(run, QStringLiteral("The Google sign-in address in the settings isn't allowed."));

    const QString verifier = drive::randomURLSafe(64);
    const QString challenge = drive::codeChallenge(verifier);
    const QString state = drive::randomURLSafe(24);

    listener_ = std::make_unique<SignInListener>(scheduler_, state);
    if (const std::optional<QString> failure = listener_->listen()) return finish(run, *failure);
    const quint16 port = listener_->port();
    if (port == 0) return finish(run, QStringLiteral("Couldn't open a local sign-in port."));
    listener_->onFinish = [this, run, port, verifier, next](const drive::Redirect& redirect) {
        if (!isCurrent(run)) return;
        // The listener has closed; it goes once its call is over.
        if (listener_) listener_.release()->deleteLater();
        if (redirect.kind == drive::Redirect::Kind::declined) {
            const QString support =
                environment_.supportAddress.isEmpty() ? defaultSupportAddress : environment_.supportAddress;
            return finish(run, drive::declinedMessage(redirect.value, support));
        }
        exchange(run, redirect.value, port, verifier, next);
    };
    const QUrl consent = drive::authorizationURL(*authBase, effectiveClientID(), port, challenge, state);
    if (environment_.openBrowser && !environment_.openBrowser(consent))
        finish(run, QStringLiteral("Couldn't open the browser for the Google sign-in."));
}

void CloudShareService::exchange(quint64 run, const QString& code, quint16 port, const QString& verifier, Step next)
{
    const QByteArray form = drive::formBody({
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), effectiveClientID()},
        {QStringLiteral("client_secret"), effectiveClientSecret()},
        {QStringLiteral("redirect_uri"), drive::redirectURI(port)},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), verifier},
    });
    tokenRequest(run, form, [this, run, next](const QJsonObject& answer) {
        const std::optional<drive::Tokens> tokens = drive::tokensOf(answer);
        if (!tokens || !tokens->refreshToken) {
            return finish(run, QStringLiteral("Google didn't return tokens — check the OAuth client ID and secret."));
        }
        const double answeredAt = scheduler_.now();
        const quint64 changes = ++accountChanges_;
        storeRefreshToken(*tokens->refreshToken, [this, run, changes, tokens = *tokens, answeredAt,
                                                  next](const std::optional<QString>& failure) {
            if (failure) {
                // Without the keyring the sign-in is not kept anywhere else.
                if (changes == accountChanges_) setConnected(false);
                return finish(run, QStringLiteral("Couldn't keep the Google sign-in: ") + *failure);
            }
            if (changes == accountChanges_) {
                accessToken_ = tokens.accessToken;
                accessTokenExpiry_ = answeredAt + tokens.lifetime;
                setConnected(true);
            }
            if (isCurrent(run)) next();
        });
    });
}

void CloudShareService::withAccessToken(quint64 run, Then<QString> next)
{
    if (accessToken_ && accessTokenExpiry_ > scheduler_.now()) {
        next(*accessToken_);
        return;
    }
    readRefreshToken([this, run, next](const SecretLookup& lookup) {
        if (!isCurrent(run)) return;
        if (lookup.status != SecretLookup::Status::found) {
            if (lookup.status == SecretLookup::Status::missing) setConnected(false);
            return finish(run, lookup.status == SecretLookup::Status::failed
                                   ? QStringLiteral("Couldn't read the Google sign-in: ") + lookup.error
                                   : notConnectedMessage);
        }
        const QByteArray form = drive::formBody({
            {QStringLiteral("refresh_token"), lookup.value},
            {QStringLiteral("client_id"), effectiveClientID()},
            {QStringLiteral("client_secret"), effectiveClientSecret()},
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        });
        tokenRequest(run, form, [this, run, next](const QJsonObject& answer) {
            const std::optional<drive::Tokens> tokens = drive::tokensOf(answer);
            if (!tokens) {
                forgetAccount();
                return finish(run, notConnectedMessage);
            }
            accessToken_ = tokens->accessToken;
            accessTokenExpiry_ = scheduler_.now() + tokens->lifetime;
            next(*accessToken_);
        });
    });
}

// ---- Requests ------------------------------------------------------------------------------

void CloudShareService::send(quint64 run, QNetworkReply* reply, Then<Answer> next)
{
    inFlight_.append(reply);
    QObject::connect(reply, &QNetworkReply::finished, this, [this, run, reply, next] {
        reply->deleteLater();
        inFlight_.removeAll(reply);
        if (!isCurrent(run)) return;
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (answer.status == 0) {
            // No answer at all: the transfer failed.
            return finish(run, reply->errorString());
        }
        answer.object = drive::jsonObjectOf(reply->read(requestLimits().bodyCap + 1));
        answer.reply = reply;
        next(answer);
    });
}

void CloudShareService::jsonRequest(quint64 run, QNetworkReply* reply, Then<QJsonObject> next)
{
    send(run, reply, [this, run, next](const Answer& answer) {
        if (answer.status < 200 || answer.status > 299)
            return finish(run, drive::apiErrorMessage(answer.status, answer.object));
        next(answer.object);
    });
}

void CloudShareService::tokenRequest(quint64 run, const QByteArray& form, Then<QJsonObject> next)
{
    const std::optional<QUrl> tokenBase = base(environment_.tokenBaseURL);
    if (!tokenBase) return finish(run, QStringLiteral("The Google token address in the settings isn't allowed."));
    jsonRequest(run,
                webservice::post(network_, formRequest(webservice::withPath(*tokenBase, QStringLiteral("/token"))),
                                 form, requestLimits()),
                next);
}

void CloudShareService::driveRequest(quint64 run, const QByteArray& method, const QString& path,
                                     const QList<QPair<QString, QString>>& query,
                                     const std::optional<QJsonObject>& body, Then<QJsonObject> next)
{
    withAccessToken(run, [this, run, method, path, query, body, next](const QString& token) {
        const std::optional<QUrl> apiBase = base(environment_.apiBaseURL);
        if (!apiBase) return finish(run, QStringLiteral("The Google Drive address in the settings isn't allowed."));
        QUrl url = webservice::withPath(*apiBase, path);
        if (!query.isEmpty()) {
            QUrlQuery items;
            for (const auto& [name, value] : query)
                items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                                   QString::fromLatin1(QUrl::toPercentEncoding(value)));
            url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
        }
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = nullptr;
        if (method == "GET") {
            reply = webservice::get(network_, request, requestLimits());
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=UTF-8"));
            reply = webservice::post(network_, request,
                                     QJsonDocument(body.value_or(QJsonObject())).toJson(QJsonDocument::Compact),
                                     requestLimits());
        }
        jsonRequest(run, reply, next);
    });
}

// ---- Drive ---------------------------------------------------------------------------------

void CloudShareService::productFolder(quint64 run, Then<QString> next)
{
    const auto search = [this, run, next] {
        const QString q =
            QStringLiteral("(name = '%1') and mimeType = '%2' and trashed = false").arg(productFolderName, folderType);
        driveRequest(run, "GET", QStringLiteral("/drive/v3/files"),
                     {{QStringLiteral("q"), q}, {QStringLiteral("fields"), QStringLiteral("files(id)")}}, std::nullopt,
                     [this, run, next](const QJsonObject& answer) {
                         const auto remember = [this, next](const QString& id) {
                             if (environment_.state) environment_.state->setValue(folderKey, id);
                             next(id);
                         };
                         if (const auto found = drive::firstFileID(answer)) return remember(*found);
                         createFolder(run, productFolderName, std::nullopt, remember);
                     });
    };
    const QVariant stored = environment_.state ? environment_.state->value(folderKey) : QVariant();
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty()) return search();
    const QString id = stored.toString();
    // Whether the stored folder is still there; any failure of the check counts as gone.
    withAccessToken(run, [this, run, id, next, search](const QString& token) {
        const std::optional<QUrl> apiBase = base(environment_.apiBaseURL);
        if (!apiBase) return finish(run, QStringLiteral("The Google Drive address in the settings isn't allowed."));
        QUrl url = webservice::withPath(
            *apiBase, QStringLiteral("/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
        url.setQuery(QStringLiteral("fields=id%2C%20trashed"), QUrl::StrictMode);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = webservice::get(network_, request, requestLimits());
        inFlight_.append(reply);
        QObject::connect(reply, &QNetworkReply::finished, this, [this, run, reply, id, next, search] {
            reply->deleteLater();
            inFlight_.removeAll(reply);
            if (!isCurrent(run)) return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QJsonObject answer = drive::jsonObjectOf(reply->read(requestLimits().bodyCap + 1));
            if (status >= 200 && status <= 299 && drive::isUntrashed(answer)) return next(id);
            search();
        });
    });
}

void CloudShareService::createFolder(quint64 run, const QString& name, const std::optional<QString>& parent,
                                     Then<QString> next)
{
    QJsonObject body{{"name", name}, {"mimeType", folderType}};
    if (parent) body.insert("parents", QJsonArray{*parent});
    driveRequest(run, "POST", QStringLiteral("/drive/v3/files"), {{QStringLiteral("fields"), QStringLiteral("id")}},
                 body, [this, run, next](const QJsonObject& answer) {
                     const auto id = drive::stringField(answer, QStringLiteral("id"));
                     if (!id) return finish(run, QStringLiteral("Couldn't create the Drive folder."));
                     next(*id);
                 });
}

void CloudShareService::uploadFile(quint64 run, const QUrl& file, const QString& folder, Then<QString> next)
{
    withAccessToken(run, [this, run, file, folder, next](const QString& token) {
        const std::optional<QUrl> apiBase = base(environment_.apiBaseURL);
        if (!apiBase) return finish(run, QStringLiteral("The Google Drive address in the settings isn't allowed."));
        QUrl url = webservice::withPath(*apiBase, QStringLiteral("/upload/drive/v3/files"));
        url.setQuery(QStringLiteral("uploadType=resumable&fields=id"), QUrl::StrictMode);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=UTF-8"));
        const QJsonObject body{{"name", file.fileName()}, {"parents", QJsonArray{folder}}};
        QNetworkReply* reply =
            webservice::post(network_, request, QJsonDocument(body).toJson(QJsonDocument::Compact), requestLimits());
        send(run, reply, [this, run, file, apiBase = *apiBase, next](const Answer& answer) {
            // A refusal says why before anything is sent.
            if (answer.status < 200 || answer.status > 299)
                return finish(run, drive::apiErrorMessage(answer.status, answer.object));
            const std::optional<QUrl> session = drive::uploadSessionURL(answer.reply->rawHeader("Location"), apiBase);
            if (!session) return finish(run, QStringLiteral("Drive refused the upload session."));
            sendFile(run, *session, file, next);
        });
    });
}

void CloudShareService::sendFile(quint64 run, const QUrl& session, const QUrl& file, Then<QString> next)
{
    auto* body = new QFile(file.toLocalFile());
    if (!body->open(QIODevice::ReadOnly)) {
        const QString failure = body->errorString();
        delete body;
        return finish(run, failure);
    }
    QNetworkReply* reply = webservice::put(network_, QNetworkRequest(session), body, requestLimits());
    body->setParent(reply);
    QObject::connect(reply, &QNetworkReply::uploadProgress, this, [this, run](qint64 sent, qint64) {
        if (isCurrent(run)) noteProgress(sent);
    });
    send(run, reply, [this, run, next](const Answer& answer) {
        if (answer.status < 200 || answer.status > 299)
            return finish(run, QStringLiteral("Upload failed (HTTP %1).").arg(answer.status));
        const auto id = drive::stringField(answer.object, QStringLiteral("id"));
        if (!id) return finish(run, QStringLiteral("Drive didn't confirm the upload."));
        next(*id);
    });
}

void CloudShareService::noteProgress(qint64 sentInCurrent)
{
    if (!phase_.isUploading() || totalBytes_ < 1) return;
    const double fraction = std::min(double(sentInCurrent + sentBeforeCurrent_) / double(totalBytes_), 1.0);
    setPhase(Phase::uploading(currentLabel_, fraction));
}

// ---- Keyring -------------------------------------------------------------------------------

void CloudShareService::readRefreshToken(std::function<void(const SecretLookup&)> then)
{
    SecretStore* secrets = environment_.secrets;
    if (!secrets) {
        then(SecretLookup::missing());
        return;
    }
    onKeyringWorker<SecretLookup>([secrets] { return secrets->read(drive::keyringService, drive::keyringAccount); },
                                  std::move(then));
}

void CloudShareService::storeRefreshToken(const QString& token, std::function<void(const std::optional<QString>&)> then)
{
    SecretStore* secrets = environment_.secrets;
    if (!secrets) {
        then(QStringLiteral("No keyring is available."));
        return;
    }
    onKeyringWorker<std::optional<QString>>(
        [secrets, token] { return secrets->write(drive::keyringService, drive::keyringAccount, token); },
        std::move(then));
}
