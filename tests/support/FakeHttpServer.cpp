#include "FakeHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

FakeHttpServer::FakeHttpServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
}

QUrl FakeHttpServer::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

bool FakeHttpServer::waitForRequests(int count)
{
    return QTest::qWaitFor([&] { return targets_.size() >= count; }, 5000);
}

void FakeHttpServer::answer(int index, const Response& response) { send(sockets_.at(index), response); }

void FakeHttpServer::answerWithoutEnd(int index)
{
    // Paced at one chunk a millisecond: a loopback peer writing flat out keeps the client's
    // network thread reading without a break, so it would never get to an abort.
    QTcpSocket* socket = sockets_.at(index);
    const QByteArray chunk(64 * 1024, ' ');
    auto* pace = new QTimer(socket);
    connect(pace, &QTimer::timeout, socket, [socket, chunk] {
        if (socket->bytesToWrite() < chunk.size()) socket->write(chunk);
    });
    connect(socket, &QTcpSocket::disconnected, pace, &QTimer::stop);
    socket->write("HTTP/1.1 200 X\r\nContent-Type: application/octet-stream\r\n\r\n" + chunk);
    pace->start(1);
}

void FakeHttpServer::readRequest(QTcpSocket* socket)
{
    if (socket->property("seen").toBool()) return;
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    const std::optional<HttpWire::Request> request = HttpWire::completeRequest(received);
    if (!request) return;
    socket->setProperty("seen", true);
    targets_.append(request->target);
    requests_.append(*request);
    sockets_.append(socket);
    if (handler_) {
        if (const auto response = handler_(request->target)) send(socket, *response);
    }
}

void FakeHttpServer::send(QTcpSocket* socket, const Response& response)
{
    HttpWire::respond(*socket, response.status, response.body);
}
