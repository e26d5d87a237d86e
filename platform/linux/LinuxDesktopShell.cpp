#include "platform/DesktopShell.h"
#include "platform/linux/LinuxDesktopShell.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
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

LinuxDesktopShell::LinuxDesktopShell(QDBusConnection bus)
    : bus_(std::move(bus))
{
}

void LinuxDesktopShell::revealFiles(const QList<QUrl>& files)
{
    QStringList uris;
    QList<QUrl> folders;
    for (const QUrl& file : files) {
        uris.append(file.toString(QUrl::FullyEncoded));
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
        if (file.isLocalFile() && !folders.contains(folder)) folders.append(folder);
    }
    if (uris.isEmpty()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // The answer comes later; the fallback holds its own copies, so the shell may be gone by then.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    const std::function<void(const QUrl&)> open =
        openFolder ? openFolder : [](const QUrl& folder) { QDesktopServices::openUrl(folder); };
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folders, open] {
        if (watcher->isError()) {
            for (const QUrl& folder : folders) open(folder);
        }
        watcher->deleteLater();
    });
}
