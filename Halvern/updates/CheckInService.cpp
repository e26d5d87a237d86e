#include "updates/CheckInService.h"

#include "foundation/AppVersion.h"
#include "foundation/WebServiceReply.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace {

const QString deviceIDKey = QStringLiteral("checkInDeviceID");
const QString cleanExitKey = QStringLiteral("checkInCleanExit");

// A stored Boolean: a real one, or the text an INI file keeps; anything else is unknown.
std::optional<bool> storedBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString text = value.toString();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

}  // namespace

CheckInService::CheckInService(SettingsStore& settings)
    : CheckInService(settings, Sending{})
{
}

CheckInService::CheckInService(SettingsStore& settings, Sending sending)
    : settings_(settings)
    , sending_(std::move(sending))
{
    const QString stored = settings_.value(deviceIDKey).toString();
    if (!QUuid::fromString(stored).isNull()) {
        deviceID_ = stored;
        return;
    }
    deviceID_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    settings_.setValue(deviceIDKey, deviceID_);
    isFirstRun_ = true;
}

void CheckInService::appLaunched()
{
    const QStringList events = launchEvents(isFirstRun_, storedBool(settings_.value(cleanExitKey)));
    settings_.setValue(cleanExitKey, false);
    for (const QString& event : events) post(event);
}

void CheckInService::recordCleanExit() { settings_.setValue(cleanExitKey, true); }

void CheckInService::post(const QString& event, const std::optional<QString>& email)
{
    if (!sending_.network) return;
    const auto base = webservice::serviceBase(sending_.baseURL);
    if (!base) return;
    QNetworkRequest request(webservice::withPath(*base, QStringLiteral("/api/app-event")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(reportBody(deviceID_, event, appVersion(), email)).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = webservice::post(*sending_.network, request, body, {64 * 1024, transferTimeoutMs, 10});
    // The answer is not read: the reply only has to go once it is done.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QStringList CheckInService::launchEvents(bool isFirstRun, std::optional<bool> previousRunEndedCleanly)
{
    QStringList events;
    if (isFirstRun) events.append(QStringLiteral("install"));
    if (previousRunEndedCleanly == false) events.append(QStringLiteral("crash"));
    events.append(QStringLiteral("launch"));
    return events;
}

QJsonObject CheckInService::reportBody(const QString& deviceID, const QString& event, const QString& appVersion,
                                       const std::optional<QString>& email)
{
    QJsonObject body{{QStringLiteral("device_id"), deviceID},
                     {QStringLiteral("event"), event},
                     {QStringLiteral("app_version"), appVersion}};
    if (email) body.insert(QStringLiteral("email"), *email);
    return body;
}

QString CheckInService::appVersion()
{
    const QString version = AppVersion::current();
    return version.isEmpty() ? QStringLiteral("dev") : version;
}
