#pragma once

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
