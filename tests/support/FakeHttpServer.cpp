#include "FakeHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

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
    QTcpSocket* socket = sockets_.at(index);
    const QByteArray chunk(64 * 1024, ' ');
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
        if (socket->bytesToWrite() < chunk.size()) socket->write(chunk);
    });
    socket->write("HTTP/1.1 200 X\r\nContent-Type: application/octet-stream\r\n\r\n" + chunk);
}

void FakeHttpServer::readRequest(QTcpSocket* socket)
{
    if (socket->property("seen").toBool()) return;
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype headEnd = head.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    qsizetype length = 0;
    for (const QByteArray& line : head.left(headEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    }
    if (head.size() < headEnd + 4 + length) return;
    socket->setProperty("seen", true);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.size() >= 2 ? requestLine.at(1) : QByteArray();
    targets_.append(target);
    requests_.append({requestLine.value(0), target, head.left(headEnd), head.mid(headEnd + 4, length)});
    sockets_.append(socket);
    if (handler_) {
        if (const auto response = handler_(target)) send(socket, *response);
    }
}

void FakeHttpServer::send(QTcpSocket* socket, const Response& response)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) +
                      " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " +
                      QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
    socket->write(text);
    socket->disconnectFromHost();
}
