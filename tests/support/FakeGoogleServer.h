#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <optional>

class QTcpSocket;

// Google's sign-in, token and Drive endpoints for one test, on 127.0.0.1: an in-memory Drive
// (folders with their trashed flags, files, permissions) and a record of every request. Every
// route can be told to fail (with Google's error form or the OAuth one), to leave a field out
// or to stall. Upload sessions point back at the server itself; the token route recomputes the
// PKCE challenge and checks the redirect of the code it issued. Refresh tokens begin with
// "lumeva-fake-refresh-".
class FakeGoogleServer final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;  // decoded
        QMap<QString, QString> query;
        QMap<QByteArray, QByteArray> headers;  // lower-case names
        QByteArray body;
        QString route;
    };
    struct Item {
        QString id;
        QString name;
        bool folder = false;
        bool trashed = false;
        QStringList parents;
        QByteArray content;
        QStringList permissions;  // "anyone/reader"
    };
    // What a route does instead of its normal answer.
    struct Override {
        int status = 200;
        QByteArray body;  // sent as is
        bool stall = false;
        QString dropField;                   // the normal answer without this field
        std::optional<QByteArray> location;  // the upload start's Location instead of its own

        static Override answer(int status, QByteArray body)
        {
            Override change;
            change.status = status;
            change.body = std::move(body);
            return change;
        }
        static Override without(QString field)
        {
            Override change;
            change.dropField = std::move(field);
            return change;
        }
        static Override withLocation(QByteArray location)
        {
            Override change;
            change.location = std::move(location);
            return change;
        }
        static Override stalled()
        {
            Override change;
            change.stall = true;
            return change;
        }
    };

    static constexpr const char* refreshPrefix = "lumeva-fake-refresh-";

    FakeGoogleServer();

    QUrl base() const;
    bool listening() const { return server_.isListening(); }

    // A code the consent page hands out for this challenge and redirect; the token route
    // accepts it once, with the matching verifier and redirect.
    QString issueCode(const QString& challenge, const QString& redirectURI);

    // Routes: "token", "refresh", "check", "search", "create", "start", "put", "permission", "link".
    QMap<QString, Override> overrides;
    QList<Request> requests;
    QMap<QString, Item> drive;  // by id
    // The lifetime put in token answers; none leaves "expires_in" out.
    std::optional<int> expiresIn = 3599;
    QStringList issuedRefreshTokens;
    QStringList issuedAccessTokens;

    QStringList routes() const;
    // Adds a folder to the drive and returns its id.
    QString addFolder(const QString& name, bool trashed = false, const QStringList& parents = {});
    QList<Item> children(const QString& parent) const;
    // Processes events until `count` requests have come in (or a few seconds pass).
    bool waitForRequests(int count);

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    struct Grant {
        QString challenge;
        QString redirectURI;
    };

    void read(QTcpSocket* socket);
    std::optional<Reply> route(Request& request);
    Reply token(const Request& request);
    Reply driveRoute(Request& request);
    static Reply json(const QJsonObject& object, int status = 200);
    static Reply apiError(int status, const QString& message);
    bool authorised(const Request& request) const;
    QString newID(const QString& prefix);

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QMap<QString, Grant> codes_;
    int counter_ = 0;
};
