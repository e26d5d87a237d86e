#include "MadeUpDesktop.h"

#include <QDir>
#include <QFile>

namespace screenshots {

MadeUpDesktop::MadeUpDesktop(ScreenshotSandbox& sandbox)
{
    const QTemporaryDir& dir = sandbox.dir;
    AppModel::Platform& platform = sandbox.platform;
    browserScripts.available = false;
    platform.services.activeWindow = &frontWindow;
    platform.services.browserScripts = &scriptedBrowser;
    browserPictures.onScreen = QList<CapturableWindow>{{77, 4242, true, QRectF(0, 0, 1280, 800)}};
    platform.services.windowCapturer = &browserPictures;
    platform.services.permissions = &permissions;
    sandbox.settings.setFaviconServiceOrigin(QString());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    QDir(dir.path()).mkpath("config/google-chrome/Default");
    if (QFile bar(dir.filePath("config/google-chrome/Default/Bookmarks")); bar.open(QIODevice::WriteOnly)) {
        bar.write(R"json({"roots":{"bookmark_bar":{"children":[
            {"type":"url","id":"1","name":"Docs","url":"https://docs.example.com/"},
            {"type":"url","id":"2","name":"Run this","url":"javascript:alert(1)"},
            {"type":"url","id":"3","name":"News","url":"https://www.news.example.org/"},
            {"type":"url","id":"4","name":"Mail","url":"https://mail.example.com/"},
            {"type":"url","id":"5","name":"Maps","url":"https://maps.example.com/"},
            {"type":"url","id":"6","name":"Calendar","url":"https://calendar.example.com/"}]}}})json");
    }
    platform.batteryReader = &batteryReader;
    nearby.setDevices({{"pixel_7", "Pixel 7"}});
    platform.services.nearbyDevices = &nearby;
    platform.services.modifierKeys = &chordKeys;
    platform.services.hotKeyGrab = &hotKeys;
}

}  // namespace screenshots
