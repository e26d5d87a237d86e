#include "updates/UpdatePushChannel.h"

#include <QJsonDocument>
#include <QWebSocket>

#include <algorithm>

UpdatePushChannel::UpdatePushChannel(Scheduler& scheduler, QUrl url, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , url_(std::move(url))
{
}

UpdatePushChannel::~UpdatePushChannel() { dropSocket(); }

void UpdatePushChannel::dropSocket()
{
    if (!socket_) return;
    QWebSocket* old = socket_;
    socket_ = nullptr;
    old->disconnect(this);  // whatever the old socket still reports is not ours to hear
    old->close(QWebSocketProtocol::CloseCodeGoingAway);
    old->deleteLater();
}

void UpdatePushChannel::connectNow()
{
    dropSocket();
    reconnect_.cancel();
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingFrameSize(messageCap);
    socket->setMaxAllowedIncomingMessageSize(messageCap);
    socket_ = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& message) {
        if (socket != socket_) return;
        received();
        if (const auto feed = feedOf(message)) emit feedReceived(*feed);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
        if (socket == socket_) received();
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { failed(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { failed(socket); });
    socket->open(url_);
    ping_ = scheduler_.every(pingInterval, [this] {
        if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
            socket_->sendTextMessage(QStringLiteral("ping"));
    });
}

void UpdatePushChannel::received() { reconnectDelay_ = firstReconnectDelay; }

void UpdatePushChannel::failed(QWebSocket* socket)
{
    if (socket != socket_) return;  // a socket already replaced, or a second report of one failure
    dropSocket();
    ping_.cancel();
    pendingWait_ = reconnectDelay_;  // already at most longestReconnectDelay
    reconnectDelay_ = std::min(2 * reconnectDelay_, longestReconnectDelay);
    reconnect_ = scheduler_.after(pendingWait_, [this] { connectNow(); });
}

std::optional<QJsonObject> UpdatePushChannel::feedOf(const QString& message)
{
    const QByteArray bytes = message.toUtf8();
    if (bytes.size() > messageCap) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return std::nullopt;
    return document.object();
}
