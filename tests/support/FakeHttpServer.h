#pragma once

#include "support/HttpWire.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

// A web service on 127.0.0.1 for one test: it records each GET's target (path and query) and
// answers it through `handler`. A request the handler gives no answer for is held until the
// test answers it by its index, so replies can arrive in any order; while the handler runs, its
// request is already the last of targets().
class FakeHttpServer final : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<std::optional<Response>(const QByteArray& target)>;
    // A request as it came in: its method, target, headers and body (read to its
    // Content-Length before the request counts).
    using Request = HttpWire::Request;

    FakeHttpServer();

    QUrl base() const;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const QList<QByteArray>& targets() const { return targets_; }
    const QList<Request>& requests() const { return requests_; }
    // Processes events until `count` requests have come in (or a few seconds pass).
    bool waitForRequests(int count);
    void answer(int index, const Response& response);
    // Answers request `index` with a body of unknown length that never ends: only the client
    // can stop it.
    void answerWithoutEnd(int index);

private:
    void readRequest(QTcpSocket* socket);
    static void send(QTcpSocket* socket, const Response& response);

    QTcpServer server_;
    Handler handler_;
    QList<QByteArray> targets_;
    QList<Request> requests_;
    QList<QTcpSocket*> sockets_;  // by request index
};
