#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// The pieces of the Drive sign-in (OAuth 2.0 with PKCE and a loopback redirect) and of reading
// Google's answers: plain functions over text, so each rule is tested and fuzzed on its own.
namespace drive {

// Where the refresh token is kept in the secret store.
inline const QString keyringService = QStringLiteral("com.lumeva.cloudshare");
inline const QString keyringAccount = QStringLiteral("google-drive-refresh-token");

// `length` characters drawn uniformly from the 66 URL-safe ones with the system's secure
// random source (values that would favour some characters are drawn again).
QString randomURLSafe(int length);
// The PKCE S256 challenge of a verifier: SHA-256, Base64url without padding.
QString codeChallenge(const QString& verifier);
// An application/x-www-form-urlencoded body: keys as they are, values with every character but
// letters and digits percent-encoded, in the given order.
QByteArray formBody(const QList<QPair<QString, QString>>& fields);

// "http://127.0.0.1:<port>", the redirect of the sign-in.
QString redirectURI(quint16 port);
// The consent page: the authorisation endpoint under `authBase` with its nine query items.
QUrl authorizationURL(const QUrl& authBase, const QString& clientID, quint16 port, const QString& challenge,
                      const QString& state);

// ---- The loopback listener ------------------------------------------------------------------

// No request line is longer than this; a browser's redirect is a few hundred bytes.
inline constexpr qsizetype maxRequestLine = 16 * 1024;

// The request line among the bytes a connection sent so far.
struct RequestLine {
    enum class Status { incomplete, complete, tooLong };
    Status status = Status::incomplete;
    QByteArray line;  // when complete, without its line end
};
RequestLine requestLineOf(const QByteArray& received);

// What one request to the listener brings: nothing for this sign-in (a favicon, a stranger, a
// wrong state), the code, or the browser's error.
struct Redirect {
    enum class Kind { ignored, code, declined };
    Kind kind = Kind::ignored;
    QString value;  // the code, or the error
    friend bool operator==(const Redirect&, const Redirect&) = default;
};
// Reads a request line ("GET /?state=…&code=… HTTP/1.1"); only a request whose first "state"
// equals `expectedState` exactly counts.
Redirect readRedirect(const QByteArray& requestLine, const QString& expectedState);
// The whole HTTP answer to a request of that kind: the connected page for a code, the
// not-completed page for an error, a plain 404 for everything else.
QByteArray redirectReply(Redirect::Kind kind);
// The failure text of a declined sign-in; "access_denied" adds the hint about test users.
QString declinedMessage(const QString& error, const QString& supportAddress);

// ---- Google's answers -----------------------------------------------------------------------

// The JSON object of a body; an empty object for anything else.
QJsonObject jsonObjectOf(const QByteArray& body);
// The failure text of an answer outside 200–299: Google's "error" → "message" when it is there,
// else "Google returned HTTP <status>." (status 0 without an HTTP answer).
QString apiErrorMessage(int status, const QJsonObject& answer);

// The tokens of a token answer.
struct Tokens {
    QString accessToken;
    std::optional<QString> refreshToken;
    double lifetime = 0;  // seconds from the answer until the access token is no longer used
};
// The access token and its lifetime ("expires_in" − 60 s, else 3540 s); nothing without an
// access token string.
std::optional<Tokens> tokensOf(const QJsonObject& answer);
// A string field, or nothing when it is missing or not a string.
std::optional<QString> stringField(const QJsonObject& answer, const QString& name);
// The first folder's "id" of a files search.
std::optional<QString> firstFileID(const QJsonObject& answer);
// Whether the answer's "trashed" is the boolean false (missing counts as trashed).
bool isUntrashed(const QJsonObject& answer);
// The address the file's bytes go to, from the "Location" of an upload start: https, or http
// only to the loopback host of the configured `apiBase` (a local stand-in).
std::optional<QUrl> uploadSessionURL(const QByteArray& location, const QUrl& apiBase);

// A link as the capsule shows it: without its query and without "https://".
QString linkDisplayForm(const QString& link);

}  // namespace drive
