#include "platform/linux/ScreenSaverIdleTime.h"

#include <QDBusMessage>

namespace {
constexpr int screenSaverTimeoutMs = 500;
}

std::optional<double> ScreenSaverIdleTime::idleSeconds()
{
    if (!bus_.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
    call.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, screenSaverTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const QVariant value = reply.arguments().constFirst();
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return value.toUInt() / 1000.0;
}
