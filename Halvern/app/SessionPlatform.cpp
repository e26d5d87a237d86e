#include "app/SessionPlatform.h"

#include <utility>

namespace SessionPlatform {

namespace {

constexpr char kNoSharedImages[] = "QT_XCB_NO_MITSHM";
bool sharedImagesTurnedOff = false;

}  // namespace

std::optional<QByteArray> chosen(const QProcessEnvironment& environment)
{
    if (environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) return std::nullopt;
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                         environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (!wayland || environment.value(QStringLiteral("DISPLAY")).isEmpty()) return std::nullopt;
    return QByteArrayLiteral("xcb");
}

bool hasDisplay(const QProcessEnvironment& environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const bool needsDisplay = platform.isEmpty() || platform.startsWith(QLatin1String("xcb")) ||
                              platform.startsWith(QLatin1String("wayland"));
    return !needsDisplay || !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

void choose()
{
    if (const std::optional<QByteArray> platform = chosen(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", *platform);
    if (!qEnvironmentVariableIsSet(kNoSharedImages)) sharedImagesTurnedOff = qputenv(kNoSharedImages, "1");
}

void keepFromChildren()
{
    if (std::exchange(sharedImagesTurnedOff, false)) qunsetenv(kNoSharedImages);
}

}  // namespace SessionPlatform
