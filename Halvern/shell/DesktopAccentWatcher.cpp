#include "shell/DesktopAccentWatcher.h"

#include "shell/IslandTheme.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QWidget>

#include <cmath>

Q_LOGGING_CATEGORY(lcAccent, "com.ardwent.halvern.theme")

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kAccentKey = QStringLiteral("accent-color");

bool isUnitComponent(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }

}  // namespace

std::optional<QColor> portalAccentColor(double red, double green, double blue)
{
    if (!isUnitComponent(red) || !isUnitComponent(green) || !isUnitComponent(blue)) return std::nullopt;
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

std::optional<QColor> portalAccentColor(const QVariant& value)
{
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = inner.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
    double red = -1, green = -1, blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    return portalAccentColor(red, green, blue);
}

DesktopAccentWatcher::DesktopAccentWatcher(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected()) {
        qCInfo(lcAccent) << "no session bus: the accent stays the brand colour";
        return;
    }
    // The slot's argument type must be known by name before connecting, or the connection
    // fails and no change ever arrives.
    qRegisterMetaType<QDBusVariant>();
    if (!bus_.connect({}, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)))) {
        qCWarning(lcAccent) << "cannot follow the desktop's accent changes:" << bus_.lastError().message();
    }
}

void DesktopAccentWatcher::refresh()
{
    if (!bus_.isConnected()) return;
    read(QStringLiteral("ReadOne"), ++generation_);
}

void DesktopAccentWatcher::read(const QString& method, std::uint64_t generation)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, method);
    call << kAppearance << kAccentKey;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, method, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (generation != generation_) return;
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError()) {
            apply(portalAccentColor(QVariant::fromValue(reply.value())));
            return;
        }
        // Portals before version 2 of the settings interface only offer Read.
        if (reply.error().type() == QDBusError::UnknownMethod && method != QLatin1String("Read")) {
            read(QStringLiteral("Read"), generation);
            return;
        }
        qCDebug(lcAccent) << "no desktop accent:" << reply.error().name();
        apply(std::nullopt);
    });
}

void DesktopAccentWatcher::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != kAppearance || key != kAccentKey) return;
    ++generation_;
    apply(portalAccentColor(value.variant()));
}

void DesktopAccentWatcher::apply(const std::optional<QColor>& desktopAccent)
{
    if (!IslandTheme::useDesktopAccent(desktopAccent)) return;
    for (QWidget* window : QApplication::topLevelWidgets()) window->update();
    emit accentChanged(IslandTheme::accent());
}
