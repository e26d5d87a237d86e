#include "tray/DriveSignIn.h"

#include "foundation/WebServiceReply.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrlQuery>

namespace drive {

namespace {

const char urlSafeCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr quint32 urlSafeCount = sizeof(urlSafeCharacters) - 1;  // 66

const QString driveFileScope = QStringLiteral("https://www.googleapis.com/auth/drive.file");

QByteArray percentEncoded(const QString& value)
{
    // Everything but letters and digits: the unreserved marks too.
    return QUrl::toPercentEncoding(value, {}, "-._~");
}

QByteArray page(const QByteArray& pill, const QByteArray& column)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Lumeva \xC2\xB7 Connected</title>"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>"
           "body{margin:0;font-family:-apple-system,BlinkMacSystemFont,'SF Pro Text',Inter,sans-serif;"
           "background:#fafafa;min-height:100vh}"
           ".pill{position:fixed;top:0;left:50%;transform:translateX(-50%);display:flex;align-items:center;"
           "gap:11px;background:#000;border-radius:0 0 22px 22px;padding:15px 30px 17px;"
           "box-shadow:0 24px 48px rgba(0,0,0,.16);color:#fff;font-weight:600;font-size:15px;"
           "letter-spacing:.1px;white-space:nowrap}"
           ".dot{width:30px;height:30px;border-radius:50%;background:#30D158;display:flex;align-items:center;"
           "justify-content:center}"
           ".col{min-height:100vh;display:flex;flex-direction:column;align-items:center;justify-content:center;"
           "text-align:center;padding:0 24px;box-sizing:border-box}"
           ".lead{color:#3a3a3f;font-size:16px;font-weight:600}"
           ".body{color:#8a8a90;font-size:14px;line-height:1.6;margin-top:10px}.body b{color:#3a3a3f}"
           ".name{color:#F34B38;font-weight:800;font-size:13px;letter-spacing:.4px;margin-top:44px}"
           "</style></head><body><div class=\"pill\">" +
           pill + "</div><div class=\"col\">" + column + "<div class=\"name\">Lumeva</div></div></body></html>";
}

QByteArray connectedPage()
{
    return page(
        "<div class=\"dot\"><svg width=\"14\" height=\"14\" viewBox=\"0 0 14 14\" fill=\"none\">"
        "<path d=\"M2.5 7.5l3 3 6-7\" stroke=\"#fff\" stroke-width=\"2.4\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\"/></svg></div>Google Drive connected",
        "<div class=\"lead\">You&rsquo;re all set.</div><div class=\"body\">Drop a file on the notch and "
        "choose <b>Copy Link</b>.<br>A share link lands on your clipboard. You can close this tab.</div>");
}

QByteArray notCompletedPage()
{
    return page("Sign-in was not completed",
                "<div class=\"lead\">Sign-in was not completed \xE2\x80\x94 return to Lumeva</div>");
}

QByteArray httpAnswer(const QByteArray& status, const QByteArray& type, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

QString randomURLSafe(int length)
{
    // The largest multiple of 66 below 2^32: values from it upwards would favour the first
    // characters, so they are drawn again.
    constexpr quint32 limit = quint32((quint64(1) << 32) / urlSafeCount * urlSafeCount);
    QString text;
    text.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    while (text.size() < length) {
        const quint32 value = random->generate();
        if (value >= limit) continue;
        text.append(QLatin1Char(urlSafeCharacters[value % urlSafeCount]));
    }
    return text;
}

QString codeChallenge(const QString& verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += key.toUtf8() + '=' + percentEncoded(value);
    }
    return body;
}

QString redirectURI(quint16 port) { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

QUrl authorizationURL(const QUrl& authBase, const QString& clientID, quint16 port, const QString& challenge,
                      const QString& state)
{
    const QList<QPair<QString, QString>> items{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("redirect_uri"), redirectURI(port)},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), driveFileScope},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("state"), state},
    };
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) query += '&';
        query += name.toUtf8() + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl url = webservice::withPath(authBase, QStringLiteral("/o/oauth2/v2/auth"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

RequestLine requestLineOf(const QByteArray& received)
{
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        if (received.size() > maxRequestLine) return {RequestLine::Status::tooLong, {}};
        return {};
    }
    if (end > maxRequestLine) return {RequestLine::Status::tooLong, {}};
    QByteArray line = received.left(end);
    if (line.endsWith('\r')) line.chop(1);
    return {RequestLine::Status::complete, line};
}

Redirect readRedirect(const QByteArray& requestLine, const QString& expectedState)
{
    if (requestLine.isEmpty() || requestLine.size() > maxRequestLine || expectedState.isEmpty()) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(requestLine);
    if (decoder.hasError()) return {};
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return {};
    const QUrl target(pieces.at(1), QUrl::StrictMode);
    if (!target.isValid()) return {};
    const QUrlQuery query(target);
    const auto value = [&query](const QString& name) -> std::optional<QString> {
        if (!query.hasQueryItem(name)) return std::nullopt;
        return query.queryItemValue(name, QUrl::FullyDecoded);
    };
    if (value(QStringLiteral("state")) != expectedState) return {};
    if (const auto code = value(QStringLiteral("code")); code && !code->isEmpty()) return {Redirect::Kind::code, *code};
    if (const auto error = value(QStringLiteral("error")); error && !error->isEmpty())
        return {Redirect::Kind::declined, *error};
    return {};
}

QByteArray redirectReply(Redirect::Kind kind)
{
    switch (kind) {
    case Redirect::Kind::code: return httpAnswer("200 OK", "text/html; charset=utf-8", connectedPage());
    case Redirect::Kind::declined: return httpAnswer("200 OK", "text/html; charset=utf-8", notCompletedPage());
    case Redirect::Kind::ignored: break;
    }
    return httpAnswer("404 Not Found", "text/plain; charset=utf-8", "Not Found");
}

QString declinedMessage(const QString& error, const QString& supportAddress)
{
    QString message = QStringLiteral("Sign-in was declined (") + error + QStringLiteral(").");
    if (error == QLatin1String("access_denied")) {
        message += QStringLiteral(
                       " Google blocked the sign-in. If you didn't cancel, this Google project is limited "
                       "to test users — tell ") +
                   supportAddress + QStringLiteral(".");
    }
    return message;
}

QJsonObject jsonObjectOf(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

QString apiErrorMessage(int status, const QJsonObject& answer)
{
    const QJsonValue error = answer.value(QLatin1String("error"));
    if (error.isObject()) {
        // An empty message would leave the user with no reason at all.
        const QString message = error.toObject().value(QLatin1String("message")).toString().trimmed();
        if (!message.isEmpty()) return message;
    }
    return QStringLiteral("Google returned HTTP %1.").arg(status);
}

std::optional<Tokens> tokensOf(const QJsonObject& answer)
{
    const auto access = stringField(answer, QStringLiteral("access_token"));
    if (!access) return std::nullopt;
    Tokens tokens;
    tokens.accessToken = *access;
    tokens.refreshToken = stringField(answer, QStringLiteral("refresh_token"));
    const QJsonValue expiresIn = answer.value(QLatin1String("expires_in"));
    tokens.lifetime = expiresIn.isDouble() ? expiresIn.toDouble() - 60 : 3540;
    return tokens;
}

std::optional<QString> stringField(const QJsonObject& answer, const QString& name)
{
    const QJsonValue value = answer.value(name);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<QString> firstFileID(const QJsonObject& answer)
{
    const QJsonValue files = answer.value(QLatin1String("files"));
    if (!files.isArray() || files.toArray().isEmpty()) return std::nullopt;
    const QJsonValue first = files.toArray().first();
    if (!first.isObject()) return std::nullopt;
    return stringField(first.toObject(), QStringLiteral("id"));
}

bool isUntrashed(const QJsonObject& answer)
{
    const QJsonValue trashed = answer.value(QLatin1String("trashed"));
    return trashed.isBool() && !trashed.toBool();
}

std::optional<QUrl> uploadSessionURL(const QByteArray& location, const QUrl& apiBase)
{
    if (location.isEmpty()) return std::nullopt;
    const QUrl url(QString::fromUtf8(location), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    if (url.scheme() == QLatin1String("https")) return url;
    const bool localStandIn = apiBase.scheme() == QLatin1String("http") && webservice::isLoopbackHost(apiBase.host()) &&
                              url.host() == apiBase.host();
    if (url.scheme() == QLatin1String("http") && localStandIn) return url;
    return std::nullopt;
}

QString linkDisplayForm(const QString& link)
{
    QString shown = link;
    const QUrl url(link, QUrl::StrictMode);
    if (url.isValid()) {
        const QString rebuilt = url.adjusted(QUrl::RemoveQuery).toString();
        if (!rebuilt.isEmpty()) shown = rebuilt;
    }
    return shown.remove(QStringLiteral("https://"));
}

}  // namespace drive
