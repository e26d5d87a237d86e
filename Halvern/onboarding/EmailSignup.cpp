#include "onboarding/EmailSignup.h"

#include "foundation/WebServiceReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>

namespace EmailSignup {

namespace {
constexpr qsizetype kMaxLength = 254;
}  // namespace

bool isValidAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.size() > kMaxLength) return false;
    if (address.contains(QLatin1Char(' ')) || address.contains(QLatin1String(".."))) return false;
    // Letters spelled out, not matched case-insensitively: that would let the Kelvin sign or
    // the long s stand for K and s.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}\z)"));
    return pattern.match(address).hasMatch();
}

QString normalised(const QString& text) { return text.trimmed().toLower(); }

QByteArray requestBody(const QString& address)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("email"), address},
                                     {QStringLiteral("source"), QStringLiteral("app-onboarding")}})
        .toJson(QJsonDocument::Compact);
}

bool accepted(int status, const QByteArray& body)
{
    if (status != 200) return false;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) return false;
    const QJsonValue ok = document.object().value(QLatin1String("ok"));
    if (ok.isBool()) return ok.toBool();
    return ok.isDouble() && ok.toDouble() == 1.0;
}

void subscribe(QNetworkAccessManager& network, const QString& baseSetting, const QString& address, QObject* context,
               std::function<void(bool accepted)> done)
{
    const std::optional<QUrl> base = webservice::serviceBase(baseSetting);
    if (!base) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(webservice::withPath(*base, QStringLiteral("/api/subscribe")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = webservice::post(network, request, requestBody(address),
                                            webservice::Limits{.bodyCap = kReplyCap, .transferTimeoutMs = kTimeoutMs});
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const std::optional<QByteArray> body = webservice::bodyOf(*reply, kReplyCap);
        done(body && accepted(status, *body));
    });
}

}  // namespace EmailSignup
