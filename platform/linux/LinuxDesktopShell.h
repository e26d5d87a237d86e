#pragma once

#include "platform/DesktopShell.h"

#include <QDBusConnection>

// The pointer and screens as the window system reports them; the file manager through its
// org.freedesktop.FileManager1 service on the session bus. When no file manager answers, the
// folders holding the files are opened instead.
class LinuxDesktopShell final : public DesktopShell {
public:
    explicit LinuxDesktopShell(QDBusConnection bus = QDBusConnection::sessionBus());

    PointerScene pointerScene() const override;
    void revealFiles(const QList<QUrl>& files) override;

    // Opens a folder with the desktop's default handler unless set.
    std::function<void(const QUrl&)> openFolder;

private:
    QDBusConnection bus_;
};
