#include "InstalledApps.h"

#include "notifications/AppIconProvider.h"

#include <QBuffer>
#include <QColor>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>

namespace {

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) std::abort();
}

void writePng(const QString& path, const QColor& colour, int side)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    if (!image.save(path, "PNG")) std::abort();
}

// A PNG whose header claims `side` x `side` pixels over the data of a small one: decoding it
// as it claims would take gigabytes.
void writeOversizedPng(const QString& path, quint32 side)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    // Signature (8 bytes), IHDR length (4) and type (4), then width and height.
    qToBigEndian(side, png.data() + 16);
    qToBigEndian(side, png.data() + 20);
    quint32 crc = 0xffffffffu;
    for (const char byte : png.mid(12, 17)) {  // the chunk type and its 13 bytes of data
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    qToBigEndian(crc ^ 0xffffffffu, png.data() + 29);
    writeFile(path, png);
}

void writeSystemEntry(const QString& desktopId, const QString& lines)
{
    writeFile(
        InstalledApps::systemDataDir() + QStringLiteral("/applications/") + desktopId + QStringLiteral(".desktop"),
        (QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\n") + lines).toUtf8());
}

}  // namespace

QString InstalledApps::systemDataDir() { return root().path() + QStringLiteral("/system"); }
QString InstalledApps::userDataDir() { return root().path() + QStringLiteral("/user"); }
QString InstalledApps::messengerLaunchMarker() { return root().path() + QStringLiteral("/launched/messenger"); }

QString InstalledApps::wrappedBrowserFolder() { return root().path() + QStringLiteral("/launched/browser"); }

std::optional<QImage> InstalledApps::iconOnceRead(const QString& bundleID, const QString& appName)
{
    if (std::optional<QImage> icon = AppIconProvider::icon(bundleID, appName)) return icon;
    QTest::qWaitFor([] { return AppIconProvider::instance().readsUnderway() == 0; }, 5000);
    return AppIconProvider::icon(bundleID, appName);
}

void InstalledApps::writeEntry(const QString& desktopId, const QString& lines)
{
    writeFile(userDataDir() + QStringLiteral("/applications/") + desktopId + QStringLiteral(".desktop"),
              (QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\n") + lines).toUtf8());
}

void InstalledApps::install()
{
    if (!root().isValid()) std::abort();
    QDir().mkpath(userDataDir() + QStringLiteral("/applications"));
    const QString system = systemDataDir();
    const QString icons = system + QStringLiteral("/icons/hicolor");
    writeFile(icons + QStringLiteral("/index.theme"),
              "[Icon Theme]\nName=Hicolor\nDirectories=64x64/apps,scalable/apps\n\n"
              "[64x64/apps]\nSize=64\nContext=Applications\nType=Threshold\n\n"
              "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nContext=Applications\nType=Scalable\n");
    // Browsers install a theme icon under their desktop id.
    writePng(icons + QStringLiteral("/64x64/apps/google-chrome.png"), QColor(20, 90, 230), 64);
    writeSystemEntry(QStringLiteral("google-chrome"), QStringLiteral("Name=Google Chrome\nIcon=google-chrome\n"));
    writePng(icons + QStringLiteral("/64x64/apps/firefox.png"), QColor(230, 40, 20), 64);
    writeSystemEntry(QStringLiteral("firefox-esr"),
                     QStringLiteral("Name=Firefox ESR\nIcon=firefox\nStartupWMClass=Firefox-esr\n"));

    // An app with its icon as a file, found by its window class or its name.
    writePng(system + QStringLiteral("/pixmaps/editor.png"), QColor(40, 200, 60), 128);
    writeSystemEntry(QStringLiteral("org.example.Editor"),
                     QStringLiteral("Name=Example Editor\nName[de]=Beispiel\nIcon=%1/pixmaps/editor.png\n"
                                    "StartupWMClass=ExampleEdit\n")
                         .arg(system));

    // The user's icon theme has its own icon for an app; hicolor has another.
    writePng(system + QStringLiteral("/icons/Lumen/64x64/apps/themed.png"), QColor(250, 200, 0), 64);
    writePng(icons + QStringLiteral("/64x64/apps/themed.png"), QColor(0, 0, 0), 64);
    writeSystemEntry(QStringLiteral("org.example.Themed"), QStringLiteral("Name=Themed\nIcon=themed\n"));

    // Entries a lookup does not find: a hidden one; one the user's folder has too.
    writeSystemEntry(QStringLiteral("org.example.Hidden"), QStringLiteral("Name=Hidden Away\nHidden=true\n"));
    writeSystemEntry(QStringLiteral("org.example.Twice"), QStringLiteral("Name=Systems\n"));
    writeEntry(QStringLiteral("org.example.Twice"), QStringLiteral("Name=Users\n"));

    // An icon name that only the old pixmaps folder has.
    writeSystemEntry(QStringLiteral("org.example.Pixmap"), QStringLiteral("Name=Pixmap\nIcon=editor\n"));

    // A scalable icon file.
    writeFile(system + QStringLiteral("/pixmaps/vector.svg"),
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#8040c0'/></svg>");
    writeSystemEntry(QStringLiteral("org.example.Vector"),
                     QStringLiteral("Name=Vector\nIcon=%1/pixmaps/vector.svg\n").arg(system));

    // Icons that must not be read: a FIFO (reading it would block), a file beyond the size cap.
    const QString fifo = system + QStringLiteral("/pixmaps/fifo.png");
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) std::abort();
    writeSystemEntry(QStringLiteral("org.example.Fifo"), QStringLiteral("Name=Fifo\nIcon=%1\n").arg(fifo));
    const QString huge = system + QStringLiteral("/pixmaps/huge.png");
    writePng(huge, Qt::yellow, 16);
    QFile(huge).resize(64LL * 1024 * 1024);  // sparse: costs nothing on disk
    writeSystemEntry(QStringLiteral("org.example.Huge"), QStringLiteral("Name=Huge\nIcon=%1\n").arg(huge));

    const QString bomb = system + QStringLiteral("/pixmaps/bomb.png");
    writeOversizedPng(bomb, 60000);
    writeSystemEntry(QStringLiteral("org.example.Bomb"), QStringLiteral("Name=Bomb\nIcon=%1\n").arg(bomb));

    // A name that is not one line of text.
    writeSystemEntry(QStringLiteral("org.example.Odd"), QStringLiteral("Name=Two\\nLines\\tand a tab\nIcon=odd\n"));

    // Messaging apps: one that says when it was started, one whose id names WhatsApp.
    QDir().mkpath(QFileInfo(messengerLaunchMarker()).path());
    writeFile(system + QStringLiteral("/applications/org.example.Messenger.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Example Messenger\nIcon=%1/pixmaps/editor.png\n"
                             "Exec=touch %2\n")
                  .arg(system, messengerLaunchMarker())
                  .toUtf8());
    writeSystemEntry(QStringLiteral("org.example.WhatsAppClient"), QStringLiteral("Name=Chat Window\nIcon=firefox\n"));
    QDir().mkpath(wrappedBrowserFolder());
    writeFile(system + QStringLiteral("/applications/org.example.Wrapped.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Wrapped Browser\n"
                             "Exec=/usr/bin/env --chdir=%1 mkdir -p %u\n")
                  .arg(wrappedBrowserFolder())
                  .toUtf8());

    // GIO announces each app it launches on the session bus, and would start a bus to do so
    // (dbus-launch) where none is given: these tests give one that never answers.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root().path()) + "/no-session-bus");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userDataDir()));
}
