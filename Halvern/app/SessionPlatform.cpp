#include "app/SessionPlatform.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace SessionPlatform {

namespace {

constexpr char kNoSharedImages[] = "QT_XCB_NO_MITSHM";
bool sharedImagesTurnedOff = false;

// What Qt logged while connecting, with where it was logged, to pass on once connected.
struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};
QList<HeldMessage> heldMessages;
QtMessageHandler handlerBefore = nullptr;

void holdOrLeave(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QByteArray line = unreachableDisplayLine(QProcessEnvironment::systemEnvironment()).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.append({type, context.category, context.file, context.function, context.line, text});
}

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

QString unreachableDisplayLine(const QProcessEnvironment& environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    QString where;
    if (platform.startsWith(QLatin1String("wayland")) || (display.isEmpty() && !wayland.isEmpty()))
        where = QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1").arg(wayland);
    else if (!display.isEmpty())
        where = QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
    else
        where = QStringLiteral("the window system \"%1\" could not be started").arg(platform);
    return QStringLiteral("lumeva: no display to show the island on (%1)").arg(where);
}

WindowSystemConnection::WindowSystemConnection() { handlerBefore = qInstallMessageHandler(holdOrLeave); }

WindowSystemConnection::~WindowSystemConnection()
{
    qInstallMessageHandler(handlerBefore);
    for (const HeldMessage& held : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(held.file.constData(), held.line, held.function.constData(),
                                         held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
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
