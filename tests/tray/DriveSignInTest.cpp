#include "tray/DriveSignIn.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using drive::Redirect;
using drive::RequestLine;

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(DriveSignIn, ChallengeFollowsTheRfc7636VectorAndRandomTextsUseTheUrlSafeAlphabet)
{
    EXPECT_EQ(drive::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

    const QString allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QSet<QChar> seen;
    for (int i = 0; i < 200; ++i) {
        const QString text = drive::randomURLSafe(64);
        ASSERT_EQ(text.size(), 64);
        for (QChar c : text) {
            ASSERT_TRUE(allowed.contains(c)) << int(c.unicode());
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 66) << "every character is drawn";
    EXPECT_NE(drive::randomURLSafe(24), drive::randomURLSafe(24));
}

TEST(DriveSignIn, FormBodiesEncodeEverythingButLettersAndDigits)
{
    EXPECT_EQ(drive::formBody({{"code", "4/0A b+c&d=é~"}, {"grant_type", "authorization_code"}}),
              "code=4%2F0A%20b%2Bc%26d%3D%C3%A9%7E&grant_type=authorization%5Fcode");
}

TEST(DriveSignIn, TheConsentAddressCarriesItsNineItemsInOrder)
{
    const QUrl url =
        drive::authorizationURL(QUrl("https://accounts.google.com"), "id 1.apps", 41234, "chal-lenge", "st~ate");
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), "https://accounts.google.com/o/oauth2/v2/auth");
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> expected{
        {"client_id", "id 1.apps"},
        {"redirect_uri", "http://127.0.0.1:41234"},
        {"response_type", "code"},
        {"scope", "https://www.googleapis.com/auth/drive.file"},
        {"code_challenge", "chal-lenge"},
        {"code_challenge_method", "S256"},
        {"access_type", "offline"},
        {"prompt", "consent"},
        {"state", "st~ate"},
    };
    EXPECT_EQ(items, expected);
    EXPECT_EQ(drive::authorizationURL(QUrl("http://127.0.0.1:9/base/"), "c", 1, "x", "y").path(),
              "/base/o/oauth2/v2/auth");
}

TEST(DriveSignIn, RequestLinesAreBoundedAndOnlyTheExactStateCounts)
{
    EXPECT_EQ(drive::requestLineOf("GET / HTTP/1.1").status, RequestLine::Status::incomplete);
    const RequestLine complete = drive::requestLineOf("GET /?a=1 HTTP/1.1\r\nHost: x\r\n");
    EXPECT_EQ(complete.status, RequestLine::Status::complete);
    EXPECT_EQ(complete.line, "GET /?a=1 HTTP/1.1");
    EXPECT_EQ(drive::requestLineOf(QByteArray(drive::maxRequestLine + 1, 'a')).status, RequestLine::Status::tooLong);
    EXPECT_EQ(drive::requestLineOf(QByteArray(drive::maxRequestLine + 1, 'a') + "\n").status,
              RequestLine::Status::tooLong);

    const QString state = "S-1.x~";
    const struct {
        const char* line;
        Redirect expected;
    } cases[] = {
        {"GET /?state=S-1.x~&code=4/abc HTTP/1.1", {Redirect::Kind::code, "4/abc"}},
        {"GET /?code=4%2Fabc&state=S-1.x%7E HTTP/1.1", {Redirect::Kind::code, "4/abc"}},
        {"GET /?state=S-1.x~&error=access_denied HTTP/1.1", {Redirect::Kind::declined, "access_denied"}},
        {"GET /?state=S-1.x~&error=x&code=c HTTP/1.1", {Redirect::Kind::code, "c"}},
        {"GET /favicon.ico HTTP/1.1", {}},
        {"GET /?state=other&code=c HTTP/1.1", {}},
        {"GET /?state=S-1.x~x&code=c HTTP/1.1", {}},
        {"GET /?state=s-1.x~&code=c HTTP/1.1", {}},
        {"GET /?code=c HTTP/1.1", {}},
        {"GET /?state=&code=c HTTP/1.1", {}},
        {"GET /?state=S-1.x~&state=other&code=c HTTP/1.1", {Redirect::Kind::code, "c"}},
        {"GET /?state=other&state=S-1.x~&code=c HTTP/1.1", {}},
        {"GET /?state=S-1.x~&code= HTTP/1.1", {}},
        {"GET /?state=S-1.x~ HTTP/1.1", {}},
        {"GET", {}},
        {"", {}},
        {"GET /?state=S-1.x~&code=\xff\xfe HTTP/1.1", {}},
        {"GET http://[::1 HTTP/1.1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(drive::readRedirect(c.line, state), c.expected) << c.line;
    EXPECT_EQ(drive::readRedirect("GET /?state=&code=c HTTP/1.1", ""), Redirect{}) << "no state, no sign-in";
}

TEST(DriveSignIn, TheListenerAnswersEachKindOfRequestWithItsOwnPage)
{
    const QByteArray connected = drive::redirectReply(Redirect::Kind::code);
    EXPECT_TRUE(connected.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(connected.contains("Google Drive connected"));
    EXPECT_TRUE(connected.contains("<title>Lumeva \xC2\xB7 Connected</title>"));
    const QByteArray body = connected.mid(connected.indexOf("\r\n\r\n") + 4);
    EXPECT_TRUE(connected.contains("Content-Length: " + QByteArray::number(body.size()) + "\r\n"));

    const QByteArray declined = drive::redirectReply(Redirect::Kind::declined);
    EXPECT_TRUE(declined.contains("Sign-in was not completed \xE2\x80\x94 return to Lumeva"));
    EXPECT_FALSE(declined.contains("Google Drive connected"));
    EXPECT_TRUE(drive::redirectReply(Redirect::Kind::ignored).startsWith("HTTP/1.1 404 Not Found\r\n"));

    EXPECT_EQ(drive::declinedMessage("server_error", "help@example.com"), "Sign-in was declined (server_error).");
    EXPECT_EQ(drive::declinedMessage("access_denied", "help@example.com"),
              "Sign-in was declined (access_denied). Google blocked the sign-in. If you didn't cancel, this Google "
              "project is limited to test users — tell help@example.com.");
}

TEST(DriveSignIn, AnswersGiveGooglesMessageOrTheStatusAndNeverTrustTheirTypes)
{
    const struct {
        const char* body;
        int status;
        const char* message;
    } errors[] = {
        {R"({"error":{"code":403,"message":"The user has not granted the app access."}})", 403,
         "The user has not granted the app access."},
        {R"({"error":"invalid_grant","error_description":"Bad Request"})", 400, "Google returned HTTP 400."},
        {R"({"error":{"message":42}})", 500, "Google returned HTTP 500."},
        {R"({"error":{"code":403,"message":" "}})", 403, "Google returned HTTP 403."},
        {"not json", 502, "Google returned HTTP 502."},
        {"[1,2]", 0, "Google returned HTTP 0."},
    };
    for (const auto& e : errors)
        EXPECT_EQ(drive::apiErrorMessage(e.status, drive::jsonObjectOf(e.body)), e.message) << e.body;

    EXPECT_EQ(drive::tokensOf(object(R"({"access_token":"a","expires_in":3599})"))->lifetime, 3539);
    EXPECT_EQ(drive::tokensOf(object(R"({"access_token":"a"})"))->lifetime, 3540);
    EXPECT_EQ(drive::tokensOf(object(R"({"access_token":"a","expires_in":"3599"})"))->lifetime, 3540);
    EXPECT_EQ(drive::tokensOf(object(R"({"access_token":"a","refresh_token":"r"})"))->refreshToken, "r");
    EXPECT_FALSE(drive::tokensOf(object(R"({"access_token":"a","refresh_token":7})"))->refreshToken);
    EXPECT_FALSE(drive::tokensOf(object(R"({"access_token":1})")));

    EXPECT_EQ(drive::firstFileID(object(R"({"files":[{"id":"f1"},{"id":"f2"}]})")), "f1");
    EXPECT_FALSE(drive::firstFileID(object(R"({"files":[]})")));
    EXPECT_FALSE(drive::firstFileID(object(R"({"files":["f1"]})")));
    EXPECT_FALSE(drive::firstFileID(object(R"({"files":{"id":"f1"}})")));
    EXPECT_TRUE(drive::isUntrashed(object(R"({"trashed":false})")));
    EXPECT_FALSE(drive::isUntrashed(object(R"({"trashed":true})")));
    EXPECT_FALSE(drive::isUntrashed(object(R"({"trashed":"false"})")));
    EXPECT_FALSE(drive::isUntrashed(object(R"({})")));
}

TEST(DriveSignIn, UploadsGoOnlyToHttpsOrToTheLocalStandInOfTheConfiguredBase)
{
    const QUrl google("https://www.googleapis.com");
    const QUrl local("http://127.0.0.1:8123");
    const struct {
        const char* location;
        QUrl base;
        bool accepted;
    } cases[] = {
        {"https://www.googleapis.com/upload/drive/v3/files?upload_id=1", google, true},
        {"https://elsewhere.example/upload", google, true},
        {"http://www.googleapis.com/upload", google, false},
        {"http://127.0.0.1:8123/upload-session/1", google, false},
        {"http://127.0.0.1:8123/upload-session/1", local, true},
        {"http://127.0.0.1:9999/upload-session/1", local, true},
        {"http://192.168.1.2:8123/upload-session/1", local, false},
        {"ftp://127.0.0.1/x", local, false},
        {"https://user:pw@www.googleapis.com/x", google, false},
        {"/relative", google, false},
        {"", google, false},
        {"https://", google, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drive::uploadSessionURL(c.location, c.base).has_value(), c.accepted) << c.location;
}

TEST(DriveSignIn, TheCapsuleShowsTheLinkWithoutItsQueryOrScheme)
{
    EXPECT_EQ(drive::linkDisplayForm("https://drive.google.com/file/d/abc/view?usp=drivesdk"),
              "drive.google.com/file/d/abc/view");
    EXPECT_EQ(drive::linkDisplayForm("https://drive.google.com/drive/folders/xyz"),
              "drive.google.com/drive/folders/xyz");
    EXPECT_EQ(drive::linkDisplayForm("not a link https://x"), "not a link x");
}

}  // namespace
