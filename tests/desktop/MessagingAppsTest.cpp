#include "InstalledApps.h"

#include "notifications/QuickReplyEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Whether the file at `path` exists within `timeoutMs`, woken by changes to its folder.
bool appears(const QString& path, int timeoutMs)
{
    QFileSystemWatcher watcher({QFileInfo(path).path()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) return false;
        changed.wait(int(left));
    }
    return true;
}

IslandNotification posted(const char* bundleID, const char* appName)
{
    IslandNotification notification;
    notification.bundleID = QLatin1String(bundleID);
    notification.appName = QLatin1String(appName);
    notification.sender = QStringLiteral("Ada");
    return notification;
}

}  // namespace

TEST(MessagingApps, IconsComeFromTheDesktopEntryHintElseTheAppName)
{
    struct Case {
        const char* what;
        const char* bundleID;  // a notification's desktop-entry hint
        const char* appName;
        bool found;
    };
    const Case cases[] = {
        {"the hint", "org.example.Messenger", "WhatsApp", true},
        {"the hint with its suffix", "org.example.Messenger.desktop", "", true},
        {"the name when the hint finds nothing", "org.example.Gone", "Example Messenger", true},
        {"no hint", "", "example messenger", true},
        {"a path", "../applications/org.example.Messenger", "", false},
        {"a hidden name", ".org.example.Messenger", "", false},
        {"a slash", "applications/org.example.Messenger", "", false},
        {"a space", "org.example.Messenger x", "", false},
        {"not installed", "org.example.Missing", "Gone", false},
    };
    for (const Case& c : cases) {
        const std::optional<QImage> icon =
            InstalledApps::iconOnceRead(QLatin1String(c.bundleID), QLatin1String(c.appName));
        EXPECT_EQ(icon.has_value(), c.found) << c.what;
        if (icon) {
            EXPECT_EQ(icon->pixelColor(icon->width() / 2, icon->height() / 2).rgb(), QColor(40, 200, 60).rgb());
        }
    }
}

TEST(MessagingApps, OpeningTheAppStartsItsInstalledEntry)
{
    const QString marker = InstalledApps::messengerLaunchMarker();
    using Launch = QuickReplyEngine::AppLaunch;
    struct Case {
        const char* what;
        IslandNotification notification;
        QuickReplyEngine::AppLaunch launch;
    };
    const Case cases[] = {
        {"by the desktop-entry hint", posted("org.example.Messenger", "WhatsApp"), Launch::started},
        {"by the app name", posted("", "Example Messenger"), Launch::started},
        {"by the name when the hint finds nothing", posted("org.example.Gone", "Example Messenger"), Launch::started},
        {"not installed", posted("org.example.Gone", "Gone"), Launch::notInstalled},
        {"a path for a hint", posted("../applications/org.example.Messenger", ""), Launch::notInstalled},
        {"nothing to go by", posted("", ""), Launch::notInstalled},
    };
    QuickReplyEngine engine;
    for (const Case& c : cases) {
        QFile::remove(marker);
        EXPECT_EQ(engine.openApp(c.notification), c.launch) << c.what;
        if (c.launch == Launch::started) {
            EXPECT_TRUE(appears(marker, 10000)) << c.what << ": the entry's command ran";
        }
    }
    EXPECT_FALSE(engine.replyViaBanner(QStringLiteral("hi"), posted("org.example.Messenger", "WhatsApp")))
        << "this desktop's banners cannot be driven";
}
