#include "skins/FaviconProvider.h"

#include "support/FakeHttpServer.h"
#include "support/PngBytes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

class FaviconProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.setHandler([this](const QByteArray& target) -> std::optional<FakeHttpServer::Response> {
            if (hold) return std::nullopt;
            return reply(target);
        });
    }
    FakeHttpServer::Response reply(const QByteArray& target)
    {
        if (target.endsWith("domain=broken.test")) return {500, redSquarePng(16)};
        if (target.endsWith("domain=text.test")) return {200, "<html>not an image</html>"};
        if (target.endsWith("domain=huge.test"))
            return {200, redSquarePng(16) + QByteArray(FaviconProvider::kMostBytes, 'x')};
        if (target.endsWith("domain=giant.test")) return {200, redSquarePng(FaviconProvider::kMostSide + 1)};
        return {200, redSquarePng(64)};
    }
    // Asks until the icon arrives or the provider gives up.
    bool waitForVersion(QSignalSpy& spy, int count) { return spy.size() >= count || spy.wait(5000); }

    FakeHttpServer server;
    bool hold = false;
    FaviconProvider provider{[this] { return server.base().toString(); }};
};

}  // namespace

TEST(FaviconRequest, AsksTheServiceWithTheDomainEncoded)
{
    EXPECT_EQ(FaviconProvider::requestURL("https://icons.example", "docs.test")->toString(),
              "https://icons.example/s2/favicons?sz=64&domain=docs.test");
    EXPECT_EQ(FaviconProvider::requestURL("http://127.0.0.1:8080/", "a.test&sz=9000#x")->toString(QUrl::FullyEncoded),
              "http://127.0.0.1:8080/s2/favicons?sz=64&domain=a.test%26sz%3D9000%23x");
    EXPECT_FALSE(FaviconProvider::requestURL("http://icons.example", "docs.test"));  // http only to this machine
    EXPECT_FALSE(FaviconProvider::requestURL("ftp://icons.example", "docs.test"));
    EXPECT_FALSE(FaviconProvider::requestURL("https://icons.example", ""));
}

TEST_F(FaviconProviderTest, OneRequestPerDomainThenFromMemory)
{
    QSignalSpy versions(&provider, &FaviconProvider::versionChanged);
    EXPECT_FALSE(provider.icon(std::nullopt));
    EXPECT_FALSE(provider.icon(QString()));
    EXPECT_FALSE(provider.icon(QStringLiteral("docs.test")));
    EXPECT_FALSE(provider.icon(QStringLiteral("docs.test")));
    ASSERT_TRUE(waitForVersion(versions, 1));
    EXPECT_EQ(server.targets(), QList<QByteArray>{"/s2/favicons?sz=64&domain=docs.test"});
    const std::optional<QImage> icon = provider.icon(QStringLiteral("docs.test"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(64, 64));
    EXPECT_EQ(provider.version(), 1);
    EXPECT_EQ(server.targets().size(), 1);
}

TEST_F(FaviconProviderTest, RefusedAnswersAreTriedAgainLater)
{
    QSignalSpy versions(&provider, &FaviconProvider::versionChanged);
    int asked = 0;
    for (const char* domain : {"broken.test", "text.test", "huge.test", "giant.test"}) {
        EXPECT_FALSE(provider.icon(QString::fromLatin1(domain)));
        ++asked;
        ASSERT_TRUE(server.waitForRequests(asked)) << domain;
    }
    // Each refused answer frees its domain: the next ask starts a new request.
    for (int round = 0; round < 50 && server.targets().size() < 8; ++round) {
        QTest::qWait(20);
        for (const char* domain : {"broken.test", "text.test", "huge.test", "giant.test"}) {
            if (server.targets().count(QByteArray("/s2/favicons?sz=64&domain=") + domain) < 2) {
                provider.icon(QString::fromLatin1(domain));
            }
        }
    }
    EXPECT_EQ(server.targets().size(), 8);
    EXPECT_EQ(versions.size(), 0);
    for (const char* domain : {"broken.test", "text.test", "huge.test", "giant.test"}) {
        EXPECT_FALSE(provider.icon(QString::fromLatin1(domain))) << domain;
    }
}

TEST(FaviconDecode, TakesOnlyModestImages)
{
    EXPECT_TRUE(FaviconProvider::decode(redSquarePng(64)));
    EXPECT_FALSE(FaviconProvider::decode(redSquarePng(FaviconProvider::kMostSide + 1)));
    EXPECT_FALSE(FaviconProvider::decode("GIF89a garbage"));
    EXPECT_FALSE(FaviconProvider::decode({}));
}
