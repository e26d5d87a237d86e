#include "PrivateXServer.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

namespace {

const int startTimeoutMs = 10000;

// Whether the server accepts a connection.
bool answers(const QByteArray& displayName)
{
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

}  // namespace

PrivateXServer::PrivateXServer()
{
    // -displayfd 1: the server picks a free display and prints its number on our pipe once it
    // accepts connections.
    server_.start(QStringLiteral("Xvfb"),
                  {"-displayfd", "1", "-screen", "0", "1440x900x24", "-nolisten", "tcp", "-noreset", "+extension",
                   "XInputExtension", "+extension", "XFIXES", "+extension", "XTEST"});
    if (!server_.waitForStarted(startTimeoutMs)) {
        error_ = "Xvfb did not start: " + server_.errorString();
        return;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!server_.canReadLine() && !deadline.hasExpired()) {
        if (!server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    }
    const QByteArray number = server_.canReadLine() ? server_.readLine().trimmed() : QByteArray();
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber) {
        error_ = "Xvfb named no display: " + QString::fromLocal8Bit(server_.readAllStandardError()).trimmed();
        stop();
        return;
    }
    displayName_ = ':' + number;
    while (!answers(displayName_)) {
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("Xvfb on %1 does not answer").arg(QString::fromLatin1(displayName_));
            stop();
            return;
        }
        QThread::msleep(20);
    }
}

PrivateXServer::~PrivateXServer() { stop(); }

void PrivateXServer::stop()
{
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}
