#pragma once

#include "foundation/Scheduler.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebSocket;

// The update push channel: a WebSocket the server may send a feed object on at any time. It
// pings every 45 s and reopens after a failure, waiting 2, 4, 8 … up to 300 s; only a received
// message brings the wait back to 2 s.
class UpdatePushChannel final : public QObject {
    Q_OBJECT

public:
    static constexpr double pingInterval = 45;
    static constexpr double firstReconnectDelay = 2;
    static constexpr double longestReconnectDelay = 300;
    static constexpr qint64 messageCap = 64 * 1024;

    UpdatePushChannel(Scheduler& scheduler, QUrl url, QObject* parent = nullptr);
    ~UpdatePushChannel() override;

    // Opens the socket, closing the one before with "going away".
    void connectNow();
    // The wait before the next reopening.
    double reconnectDelay() const { return reconnectDelay_; }
    bool isReconnectPending() const { return reconnect_.isActive(); }
    // The wait of the pending reopening.
    double pendingWait() const { return pendingWait_; }

    // A feed object as a push message carries it: a JSON object of at most `messageCap` bytes.
    static std::optional<QJsonObject> feedOf(const QString& message);

signals:
    void feedReceived(const QJsonObject& feed);

private:
    void received();
    void failed(QWebSocket* socket);
    void dropSocket();

    Scheduler& scheduler_;
    QUrl url_;
    QPointer<QWebSocket> socket_;
    TaskHandle ping_;
    TaskHandle reconnect_;
    double reconnectDelay_ = firstReconnectDelay;
    double pendingWait_ = 0;
};
