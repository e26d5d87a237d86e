#include "notifications/NotificationSource.h"

#include "platform/AppIdentity.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

NotificationSource NotificationSource::from(const QString& bundleID, const QString& appName)
{
    // Linux apps post under their own desktop ids and names; the identity table gives the
    // identifiers of those it knows, which count beside the identifier as given.
    const QStringList ids{bundleID.toLower(), AppIdentity::knownBundleIdentifier(bundleID).toLower(),
                          AppIdentity::knownBundleIdentifier(appName).toLower()};
    const QString name = appName.toLower();
    auto either = [&](const char* needle) {
        return name.contains(QLatin1String(needle)) || std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
                   return id.contains(QLatin1String(needle));
               });
    };
    auto exactly = [&](const char* identifier, const char* appWord) {
        return name == QLatin1String(appWord) || ids.contains(QLatin1String(identifier));
    };

    if (exactly("com.apple.mobilesms", "messages")) return {Kind::messages};
    if (either("whatsapp")) return {Kind::whatsApp};
    if (either("telegram")) return {Kind::telegram};
    if (either("slack")) return {Kind::slack};
    if (exactly("com.apple.mail", "mail") || exactly("org.mozilla.thunderbird", "thunderbird") ||
        exactly("org.gnome.evolution", "evolution"))
        return {Kind::mail};
    if (exactly("com.apple.facetime", "facetime")) return {Kind::faceTime};
    return {Kind::other};
}

QColor NotificationSource::tint() const
{
    switch (kind) {
    case Kind::messages:
    case Kind::faceTime: return QColor::fromRgbF(0.2f, 0.78f, 0.35f);
    case Kind::whatsApp: return QColor::fromRgbF(0.15f, 0.8f, 0.42f);
    case Kind::telegram: return QColor::fromRgbF(0.16f, 0.63f, 0.95f);
    case Kind::slack: return QColor::fromRgbF(0.64f, 0.21f, 0.66f);
    case Kind::mail: return QColor::fromRgbF(0.15f, 0.55f, 1.0f);
    case Kind::other: break;
    }
    return QColor::fromRgbF(0.55f, 0.55f, 0.55f);
}

QString NotificationSource::bundleIDOf(const QString& appName)
{
    static const QMap<QString, QString> apps{
        {QStringLiteral("messages"), QStringLiteral("com.apple.MobileSMS")},
        {QStringLiteral("whatsapp"), QStringLiteral("net.whatsapp.WhatsApp")},
        {QStringLiteral("telegram"), QStringLiteral("ru.keepcoder.Telegram")},
        {QStringLiteral("slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        {QStringLiteral("mail"), QStringLiteral("com.apple.mail")},
        {QStringLiteral("facetime"), QStringLiteral("com.apple.FaceTime")},
    };
    return apps.value(appName.toLower());
}
