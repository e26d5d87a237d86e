#include "platform/DesktopShell.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>

DesktopShell::PointerScene LinuxDesktopShell::pointerScene() const
{
    PointerScene scene;
    scene.pointer = QCursor::pos();
    for (const QScreen* screen : QGuiApplication::screens()) scene.screenFrames.append(screen->geometry());
    if (const QScreen* main = QGuiApplication::primaryScreen()) scene.mainScreenFrame = main->geometry();
    return scene;
}

void LinuxDesktopShell::revealFiles(const QList<QUrl>& files)
{
    QStringList uris;
    for (const QUrl& file : files) uris.append(file.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}
