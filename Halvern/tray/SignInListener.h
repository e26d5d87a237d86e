#pragma once

#include "foundation/Scheduler.h"
#include "tray/DriveSignIn.h"

#include <QObject>
#include <QTcpServer>

#include <functional>
#include <map>
#include <optional>

class QTcpSocket;

// The one-shot listener of a browser sign-in: a TCP server on the loopback address, on a port
// the system chooses, that waits for the browser to come back with the sign-in's state. Any
// local program may connect, so each connection gets one bounded request line, read for the
// exact state; a connection that sends nothing for ten seconds is closed. The first code or
// error ends the wait and closes the server.
class SignInListener final : public QObject {
    Q_OBJECT
public:
    static constexpr double idleSeconds = 10;

    SignInListener(Scheduler& scheduler, QString expectedState, QObject* parent = nullptr);
    ~SignInListener() override;

    // Starts listening; the failure's text when the port cannot be opened.
    std::optional<QString> listen();
    quint16 port() const { return server_.serverPort(); }
    bool isListening() const { return server_.isListening(); }
    // Stops listening and drops every connection.
    void close();

    // The browser's code or error; called once, after the server has closed.
    std::function<void(const drive::Redirect&)> onFinish;

private:
    struct Connection {
        QByteArray received;
        TaskHandle idle;
    };

    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, drive::Redirect::Kind kind);
    void drop(QTcpSocket* socket);

    Scheduler& scheduler_;
    QString expectedState_;
    QTcpServer server_;
    std::map<QTcpSocket*, Connection> connections_;
    bool finished_ = false;
};
