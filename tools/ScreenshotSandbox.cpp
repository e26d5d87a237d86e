#include "ScreenshotSandbox.h"

#include <memory>

ScreenshotSandbox::ScreenshotSandbox()
    : loginItem(dir.filePath(QStringLiteral("autostart")))
    , settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat), secrets,
               loginItem)
    , state(dir.filePath(QStringLiteral("state.ini")), QSettings::IniFormat)
{
    platform.services.state = &state;
}
