#include "ScreenshotSandbox.h"

#include <memory>

ScreenshotSandbox::ScreenshotSandbox()
    : loginItem(dir.filePath(QStringLiteral("autostart")))
    , settings(std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini"))), secrets, loginItem)
    , state(dir.filePath(QStringLiteral("state.ini")))
{
    platform.services.state = &state;
}
