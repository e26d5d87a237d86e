#pragma once

#include <QDBusConnection>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop around the island, as the controller needs it: where the pointer is among which
// screens, and the file manager that shows files.
class DesktopShell {
public:
    // Global logical pixels, y down.
    struct PointerScene {
        QPointF pointer;
        QList<QRectF> screenFrames;
        std::optional<QRectF> mainScreenFrame;
    };

    virtual ~DesktopShell() = default;
    virtual PointerScene pointerScene() const = 0;
    // Shows the files selected in the desktop's file manager.
    virtual void revealFiles(const QList<QUrl>& files) = 0;
};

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

// A desktop whose pointer the test places, and that notes what it was asked to show.
class FakeDesktopShell final : public DesktopShell {
public:
    PointerScene pointerScene() const override { return scene; }
    void revealFiles(const QList<QUrl>& files) override { revealed.push_back(files); }

    PointerScene scene;
    QList<QList<QUrl>> revealed;  // one entry per request
};
