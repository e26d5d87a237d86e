#include "tray/SignInListener.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

SignInListener::SignInListener(Scheduler& scheduler, QString expectedState, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , expectedState_(std::move(expectedState))
{
    connect(&server_, &QTcpServer::newConnection, this, &SignInListener::accept);
}

SignInListener::~SignInListener() { close(); }

std::optional<QString> SignInListener::listen()
{
    if (server_.listen(QHostAddress::LocalHost, 0)) return std::nullopt;
    return server_.errorString();
}

void SignInListener::close()
{
    server_.close();
    QList<QTcpSocket*> sockets;
    for (const auto& [socket, connection] : connections_) sockets.append(socket);
    connections_.clear();
    for (QTcpSocket* socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void SignInListener::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connections_[socket].idle = scheduler_.after(idleSeconds, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void SignInListener::read(QTcpSocket* socket)
{
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    // Never more than one request line's worth (and its line end) is kept.
    QByteArray& received = it->second.received;
    const qint64 room = drive::maxRequestLine + 2 - received.size();
    if (room > 0) received += socket->read(room);
    const drive::RequestLine line = drive::requestLineOf(received);
    if (line.status == drive::RequestLine::Status::incomplete) return;
    const drive::Redirect redirect = line.status == drive::RequestLine::Status::complete && !finished_
                                         ? drive::readRedirect(line.line, expectedState_)
                                         : drive::Redirect{};
    answer(socket, redirect.kind);
    if (redirect.kind == drive::Redirect::Kind::ignored || finished_) return;
    finished_ = true;
    close();
    if (onFinish) onFinish(redirect);  // may delete this
}

void SignInListener::answer(QTcpSocket* socket, drive::Redirect::Kind kind)
{
    connections_.erase(socket);
    disconnect(socket, nullptr, this, nullptr);
    // The answer outlives the listener: the socket goes once it has sent it.
    socket->setParent(nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(drive::redirectReply(kind));
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

void SignInListener::drop(QTcpSocket* socket)
{
    if (connections_.erase(socket) == 0) return;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}
