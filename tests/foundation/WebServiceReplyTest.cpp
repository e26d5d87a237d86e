#include "foundation/WebServiceReply.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

// The app asks its web services minutes apart: once an answer is in, its connection closes,
// where a connection kept for a next request would wake the network thread once more, two
// minutes on, only to close it. The service here would keep it open for as long as asked.
TEST(WebServiceReplyTest, TheConnectionClosesOnceTheAnswerIsIn)
{
    QTcpServer service;
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> peer;
    bool closed = false;
    QObject::connect(&service, &QTcpServer::newConnection, [&] {
        peer = service.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::disconnected, [&] { closed = true; });
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            if (!peer->readAll().contains("\r\n\r\n")) return;
            peer->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                "Connection: keep-alive\r\n\r\n{}");
        });
    });

    QNetworkAccessManager network;
    QNetworkReply* reply =
        webservice::get(network, QUrl(QStringLiteral("http://127.0.0.1:%1/forecast").arg(service.serverPort())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->readAll(), QByteArray("{}"));
    reply->deleteLater();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000)) << "the connection is not kept for a next request";
}
