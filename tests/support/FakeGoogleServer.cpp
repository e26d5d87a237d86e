#include "FakeGoogleServer.h"

#include "support/HttpWire.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace {

QMap<QString, QString> formFields(const QByteArray& text)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : text.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0) continue;
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return fields;
}

}  // namespace

FakeGoogleServer::FakeGoogleServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    });
}

QUrl FakeGoogleServer::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

QString FakeGoogleServer::issueCode(const QString& challenge, const QString& redirectURI)
{
    const QString code = QStringLiteral("code-%1").arg(++counter_);
    codes_.insert(code, {challenge, redirectURI});
    return code;
}

QStringList FakeGoogleServer::routes() const
{
    QStringList names;
    for (const Request& request : requests) names.append(request.route);
    return names;
}

QString FakeGoogleServer::addFolder(const QString& name, bool trashed, const QStringList& parents)
{
    Item item;
    item.id = newID(QStringLiteral("folder"));
    item.name = name;
    item.folder = true;
    item.trashed = trashed;
    item.parents = parents;
    drive.insert(item.id, item);
    return item.id;
}

QList<FakeGoogleServer::Item> FakeGoogleServer::children(const QString& parent) const
{
    QList<Item> found;
    for (const Item& item : drive) {
        if (item.parents.contains(parent)) found.append(item);
    }
    return found;
}

bool FakeGoogleServer::waitForRequests(int count)
{
    return QTest::qWaitFor([&] { return requests.size() >= count; }, 5000);
}

QString FakeGoogleServer::newID(const QString& prefix) { return QStringLiteral("%1-%2").arg(prefix).arg(++counter_); }

void FakeGoogleServer::read(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const std::optional<HttpWire::Request> received = HttpWire::completeRequest(buffer);
    if (!received || received->target.isEmpty()) return;
    Request request;
    request.method = received->method;
    const QUrl target(QString::fromLatin1(received->target));
    request.path = target.path(QUrl::FullyDecoded);
    for (const auto& [name, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded))
        request.query.insert(name, value);
    request.headers = received->headers;
    request.body = received->body;
    buffer.clear();

    const std::optional<Reply> reply = route(request);
    requests.append(request);
    if (!reply) return;  // stalled: the socket stays open and silent
    HttpWire::respond(*socket, reply->status, reply->body, reply->headers);
}

FakeGoogleServer::Reply FakeGoogleServer::json(const QJsonObject& object, int status)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

FakeGoogleServer::Reply FakeGoogleServer::apiError(int status, const QString& message)
{
    return json(QJsonObject{{"error", QJsonObject{{"code", status}, {"message", message}}}}, status);
}

bool FakeGoogleServer::authorised(const Request& request) const
{
    const QByteArray header = request.headers.value("authorization");
    return header.startsWith("Bearer ") && issuedAccessTokens.contains(QString::fromUtf8(header.mid(7)));
}

std::optional<FakeGoogleServer::Reply> FakeGoogleServer::route(Request& request)
{
    const QString& path = request.path;
    if (request.method == "POST" && path == QLatin1String("/token")) {
        request.route = formFields(request.body).value("grant_type") == QLatin1String("refresh_token")
                            ? QStringLiteral("refresh")
                            : QStringLiteral("token");
    } else if (request.method == "POST" && path == QLatin1String("/upload/drive/v3/files")) {
        request.route = QStringLiteral("start");
    } else if (request.method == "PUT" && path.startsWith(QLatin1String("/upload-session/"))) {
        request.route = QStringLiteral("put");
    } else if (request.method == "POST" && path == QLatin1String("/drive/v3/files")) {
        request.route = QStringLiteral("create");
    } else if (request.method == "GET" && path == QLatin1String("/drive/v3/files")) {
        request.route = QStringLiteral("search");
    } else if (request.method == "POST" && path.endsWith(QLatin1String("/permissions"))) {
        request.route = QStringLiteral("permission");
    } else if (request.method == "GET" && path.startsWith(QLatin1String("/drive/v3/files/"))) {
        request.route = request.query.value("fields").contains(QLatin1String("webViewLink")) ? QStringLiteral("link")
                                                                                             : QStringLiteral("check");
    } else {
        return Reply{404, "{}", {}};
    }

    const Override change = overrides.value(request.route);
    if (change.stall) return std::nullopt;
    if (change.status != 200 || !change.body.isEmpty()) return Reply{change.status, change.body, {}};
    Reply reply = request.route == QLatin1String("token") || request.route == QLatin1String("refresh")
                      ? token(request)
                      : driveRoute(request);
    if (!change.dropField.isEmpty()) {
        QJsonObject object = QJsonDocument::fromJson(reply.body).object();
        object.remove(change.dropField);
        reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    if (change.location && request.route == QLatin1String("start")) {
        reply.headers.clear();
        if (!change.location->isEmpty()) reply.headers.append({"Location", *change.location});
    }
    return reply;
}

FakeGoogleServer::Reply FakeGoogleServer::token(const Request& request)
{
    const QMap<QString, QString> form = formFields(request.body);
    if (request.route == QLatin1String("token")) {
        const auto grant = codes_.constFind(form.value("code"));
        if (grant == codes_.constEnd()) return json({{"error", "invalid_grant"}}, 400);
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(form.value("code_verifier").toUtf8(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (challenge != grant->challenge || form.value("redirect_uri") != grant->redirectURI)
            return json({{"error", "invalid_grant"}}, 400);
        codes_.erase(grant);
        issuedRefreshTokens.append(QString::fromLatin1(refreshPrefix) + QString::number(++counter_));
    } else if (!issuedRefreshTokens.contains(form.value("refresh_token"))) {
        return json({{"error", "invalid_grant"}}, 400);
    }
    issuedAccessTokens.append(QStringLiteral("access-%1").arg(++counter_));
    QJsonObject answer{{"access_token", issuedAccessTokens.last()}, {"token_type", "Bearer"}};
    if (expiresIn) answer.insert("expires_in", *expiresIn);
    if (request.route == QLatin1String("token")) answer.insert("refresh_token", issuedRefreshTokens.last());
    return json(answer);
}

FakeGoogleServer::Reply FakeGoogleServer::driveRoute(Request& request)
{
    // The upload session's address is its own credential.
    if (request.route != QLatin1String("put") && !authorised(request))
        return apiError(401, QStringLiteral("Invalid Credentials"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString route = request.route;
    const QString id = request.path.section(QLatin1Char('/'), 4, 4);  // /drive/v3/files/<id>[/permissions]
    if (route == QLatin1String("create")) {
        const QString folder =
            addFolder(body.value("name").toString(), false, body.value("parents").toVariant().toStringList());
        return json({{"id", folder}});
    }
    if (route == QLatin1String("search")) {
        QJsonArray files;
        for (const Item& item : drive) {
            if (item.folder && !item.trashed && item.name == QLatin1String("Lumeva"))
                files.append(QJsonObject{{"id", item.id}});
        }
        return json({{"files", files}});
    }
    if (route == QLatin1String("start")) {
        Item item;
        item.id = newID(QStringLiteral("file"));
        item.name = body.value("name").toString();
        item.parents = body.value("parents").toVariant().toStringList();
        item.trashed = true;  // until its bytes arrive
        drive.insert(item.id, item);
        Reply reply = json({});
        reply.headers.append({"Location", base().toString().toUtf8() + "/upload-session/" + item.id.toUtf8()});
        return reply;
    }
    if (route == QLatin1String("put")) {
        const QString fileID = request.path.section(QLatin1Char('/'), 2, 2);
        if (!drive.contains(fileID)) return apiError(404, QStringLiteral("No such session"));
        drive[fileID].content = request.body;
        drive[fileID].trashed = false;
        return json({{"id", fileID}, {"name", drive[fileID].name}});
    }
    if (!drive.contains(id)) return apiError(404, QStringLiteral("File not found: ") + id + QStringLiteral("."));
    if (route == QLatin1String("permission")) {
        drive[id].permissions.append(body.value("type").toString() + QLatin1Char('/') + body.value("role").toString());
        return json({{"kind", "drive#permission"}, {"id", "anyoneWithLink"}});
    }
    if (route == QLatin1String("link"))
        return json({{"webViewLink", QStringLiteral("https://drive.example.com/d/%1/view?usp=drivesdk").arg(id)}});
    return json({{"id", id}, {"trashed", drive[id].trashed}});  // check
}
