#pragma once

#include "platform/DesktopPermissions.h"

// A desktop the test plays. Turning accessibility on takes effect only when the test says so
// (`switchable`), as a real daemon answers later or not at all.
class FakeDesktopPermissions final : public DesktopPermissions {
public:
    using DesktopPermissions::DesktopPermissions;
    bool accessibilityEnabled() const override { return accessibility_; }
    bool enableAccessibility() override
    {
        ++enableRequests;
        return switchable;
    }
    Microphone microphone() const override { return microphone_; }
    bool screenCaptureAllowed() const override { return screen_; }
    bool browserControlEnabled() const override { return browserControl; }
    bool enableBrowserControl() override
    {
        ++browserControlRequests;
        return switchable;
    }
    void follow() override { ++follows; }

    void report(bool accessibility, Microphone microphone, bool screen)
    {
        accessibility_ = accessibility;
        microphone_ = microphone;
        screen_ = screen;
        emit changed();
    }

    bool switchable = true;
    int enableRequests = 0;
    bool browserControl = false;
    int browserControlRequests = 0;
    int follows = 0;

private:
    bool accessibility_ = false;
    Microphone microphone_ = Microphone::unknown;
    bool screen_ = false;
};
