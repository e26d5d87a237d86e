#include "app/SessionPlatform.h"

namespace SessionPlatform {

std::optional<QByteArray> chosen(const QProcessEnvironment& environment)
{
    if (environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) return std::nullopt;
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                         environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (!wayland || environment.value(QStringLiteral("DISPLAY")).isEmpty()) return std::nullopt;
    return QByteArrayLiteral("xcb");
}

void choose()
{
    if (const std::optional<QByteArray> platform = chosen(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", *platform);
}

}  // namespace SessionPlatform
