#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class AppSettings;
class QNetworkAccessManager;

// The welcome window's e-mail sign-up: which addresses it takes, and sending one to the
// product's web service ("/api/subscribe" under the "webServiceBaseURL" setting). Addresses are
// never logged.
namespace EmailSignup {

// Whether `text`, trimmed, is an address the sign-up takes: at most 254 characters, no space,
// no "..", letters of A to Z only, a local part, one "@" and a domain whose last label is two
// letters or more.
bool isValidAddress(const QString& text);
// The address as sent: trimmed and lower-cased.
QString normalised(const QString& text);

// The JSON body sent for `address`.
QByteArray requestBody(const QString& address);
// Whether a reply accepts the address: status 200 and a JSON object whose "ok" is true or the
// number 1.
bool accepted(int status, const QByteArray& body);

// The most of a reply that is read.
inline constexpr qint64 kReplyCap = 64 * 1024;
inline constexpr int kTimeoutMs = 10'000;

// Posts `address` to the service named by `baseSetting` and reports whether it was accepted.
// Without a usable base (none set, or not https, or http to another machine) nothing is sent
// and `done` hears false on a later turn. `done` is dropped with `context`.
void subscribe(QNetworkAccessManager& network, const QString& baseSetting, const QString& address, QObject* context,
               std::function<void(bool accepted)> done);

}  // namespace EmailSignup
