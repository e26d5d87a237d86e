#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>

#include <optional>

class QTcpSocket;

// HTTP/1.1 as the tests' fake web services speak it on their sockets.
namespace HttpWire {

struct Request {
    QByteArray method;
    QByteArray target;                     // the path and query as sent
    QByteArray head;                       // the request line and the headers
    QMap<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
};

// The request at the start of `received` once all of it has come: the head up to its blank
// line, then as much body as its Content-Length says. None while some of it is still missing.
std::optional<Request> completeRequest(const QByteArray& received);

// Writes a response with `status`, `headers`, a JSON content type and `body` to `socket`, then
// closes the connection.
void respond(QTcpSocket& socket, int status, const QByteArray& body,
             const QList<QPair<QByteArray, QByteArray>>& headers = {});

}  // namespace HttpWire
