#pragma once

#include "platform/DesktopShell.h"

// A desktop whose pointer the test places, and that notes what it was asked to show.
class FakeDesktopShell final : public DesktopShell {
public:
    PointerScene pointerScene() const override { return scene; }
    void revealFiles(const QList<QUrl>& files) override { revealed.push_back(files); }

    PointerScene scene;
    QList<QList<QUrl>> revealed;  // one entry per request
};
