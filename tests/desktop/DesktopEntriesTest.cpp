#include "InstalledApps.h"

#include "notifications/AppIconProvider.h"
#include "platform/DesktopEntries.h"
#include "platform/fakes/FakeDesktopEntries.h"
#include "platform/linux/GioDesktopEntries.h"
#include "skins/FrontmostAppMonitor.h"
#include "shell/kit/AppTint.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/NotificationFaces.h"
#include "tray/TrayStore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString idOf(const std::optional<DesktopEntry>& entry) { return entry ? entry->id : QStringLiteral("<none>"); }

QColor centreOf(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

}  // namespace

TEST(DesktopEntries, FindsEntriesByIdNameAndWindowClass)
{
    struct Case {
        const char* what;
        std::optional<DesktopEntry> found;
        const char* expected;
    };
    const Case cases[] = {
        {"id", DesktopEntries::installed().byId(QStringLiteral("google-chrome")), "google-chrome"},
        {"id with suffix", DesktopEntries::installed().byId(QStringLiteral("org.example.Editor.desktop")),
         "org.example.Editor"},
        {"unknown id", DesktopEntries::installed().byId(QStringLiteral("org.example.Nothing")), "<none>"},
        {"a path is no id", DesktopEntries::installed().byId(QStringLiteral("../applications/firefox-esr")), "<none>"},
        {"name, any case", DesktopEntries::installed().byName(QStringLiteral("example EDITOR")), "org.example.Editor"},
        {"unknown name", DesktopEntries::installed().byName(QStringLiteral("Example")), "<none>"},
        {"empty name", DesktopEntries::installed().byName(QString()), "<none>"},
        {"StartupWMClass, any case", DesktopEntries::installed().forWindowClass(QStringLiteral("exampleedit"), {}),
         "org.example.Editor"},
        {"StartupWMClass by instance",
         DesktopEntries::installed().forWindowClass(QStringLiteral("Navigator"), QStringLiteral("firefox-esr")),
         "firefox-esr"},
        {"file named after the lower-cased class",
         DesktopEntries::installed().forWindowClass(QStringLiteral("Google-chrome"), {}), "google-chrome"},
        {"nothing matches",
         DesktopEntries::installed().forWindowClass(QStringLiteral("XTerm"), QStringLiteral("xterm")), "<none>"},
        {"no class", DesktopEntries::installed().forWindowClass({}, {}), "<none>"},
        {"a hidden entry", DesktopEntries::installed().byId(QStringLiteral("org.example.Hidden")), "<none>"},
        {"a hidden entry by name", DesktopEntries::installed().byName(QStringLiteral("Hidden Away")), "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(idOf(c.found), QLatin1String(c.expected)) << c.what;

    const std::optional<DesktopEntry> editor = DesktopEntries::installed().byId(QStringLiteral("org.example.Editor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, QStringLiteral("Example Editor"));
    EXPECT_EQ(editor->icon, InstalledApps::systemDataDir() + QStringLiteral("/pixmaps/editor.png"));
    EXPECT_EQ(DesktopEntries::installed().byId(QStringLiteral("org.example.Odd"))->name,
              QStringLiteral("Two Lines and a tab"))
        << "names are one line of plain text";
    EXPECT_EQ(DesktopEntries::installed().byId(QStringLiteral("org.example.Twice"))->name, QStringLiteral("Users"))
        << "the user's entry hides the system's of the same id";
}

// The entries are read on a thread of their own: a lookup before the first reading finds
// nothing and reads nothing; the reading tells when it is there.
TEST(DesktopEntries, AnswerFromAnIndexReadOffTheMainThread)
{
    GioDesktopEntries entries;
    QSignalSpy changed(&entries, &DesktopEntries::changed);
    EXPECT_EQ(entries.byId(QStringLiteral("google-chrome")), std::nullopt);
    EXPECT_EQ(entries.byName(QStringLiteral("Example Editor")), std::nullopt);
    EXPECT_EQ(entries.forWindowClass(QStringLiteral("ExampleEdit"), {}), std::nullopt);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(idOf(entries.byId(QStringLiteral("google-chrome"))), QStringLiteral("google-chrome"));
    EXPECT_EQ(idOf(entries.byName(QStringLiteral("Example Editor"))), QStringLiteral("org.example.Editor"));
    EXPECT_EQ(idOf(entries.forWindowClass(QStringLiteral("ExampleEdit"), {})), QStringLiteral("org.example.Editor"));
}

TEST(DesktopEntries, IdentifiesAWindowsApp)
{
    struct Case {
        const char* wmClass;
        const char* wmInstance;
        const char* bundleID;
        const char* name;
    };
    const Case cases[] = {
        {"Google-chrome", "google-chrome", "com.google.Chrome", "Google Chrome"},
        {"Navigator", "firefox-esr", "org.mozilla.firefox", "Firefox ESR"},  // by StartupWMClass
        {"ExampleEdit", "exampleedit", "org.example.Editor", "Example Editor"},
        {"Slack", "slack", "com.tinyspeck.slackmacgap", "Slack"},  // known, but not installed here
        {"XTerm", "xterm", "xterm", "XTerm"},
        {"", "xterm", "xterm", "xterm"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntries::installed().identify(QLatin1String(c.wmClass), QLatin1String(c.wmInstance)),
                  (DesktopEntries::WindowApp{QLatin1String(c.bundleID), QLatin1String(c.name)}))
            << c.wmClass << " / " << c.wmInstance;
    }
}

// The app in front is named as its desktop entry names it; a window without WM_CLASS is no app.
TEST(DesktopEntries, NameTheAppInFront)
{
    const auto chrome = FrontmostAppMonitor::resolveByDesktopEntry({"Google-chrome", "google-chrome", 42});
    ASSERT_TRUE(chrome);
    EXPECT_EQ(chrome->bundleID, "com.google.Chrome");
    EXPECT_EQ(chrome->name, "Google Chrome");
    EXPECT_FALSE(FrontmostAppMonitor::resolveByDesktopEntry({}));
}

TEST(DesktopEntries, SeesAnEntryInstalledWhileRunning)
{
    ASSERT_FALSE(DesktopEntries::installed().byName(QStringLiteral("Late Arrival")));
    InstalledApps::writeEntry(QStringLiteral("org.example.Late"),
                              QStringLiteral("Name=Late Arrival\nStartupWMClass=late\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return DesktopEntries::installed().byName(QStringLiteral("Late Arrival")).has_value(); }, 5000));
    EXPECT_EQ(idOf(DesktopEntries::installed().forWindowClass(QStringLiteral("Late"), {})),
              QStringLiteral("org.example.Late"));
}

// A browser started through a wrapper gets the address where its launch line takes it.
TEST(DesktopEntries, LaunchesAnEntryWithAnAddressAsOneArgument)
{
    const QString address = QStringLiteral("https://a.test/page?q=1;x=$(id)");
    ASSERT_TRUE(DesktopEntries::installed().launch(QStringLiteral("org.example.Wrapped"), {address}));
    const QString made = InstalledApps::wrappedBrowserFolder() + QStringLiteral("/https:/a.test/page?q=1;x=$(id)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(made).isDir(); }, 5000)) << made.toStdString();
    EXPECT_FALSE(DesktopEntries::installed().launch(QStringLiteral("org.example.Missing"), {address}));
}

TEST(AppIconProvider, FindsIconsThroughTheIdentityTableOrTheName)
{
    struct Case {
        const char* what;
        const char* bundleID;
        const char* appName;
        QColor colour;
    };
    const Case cases[] = {
        {"theme icon through the browser's desktop id", "com.google.Chrome", "", QColor(20, 90, 230)},
        {"theme icon through the second desktop id", "org.mozilla.firefox", "", QColor(230, 40, 20)},
        {"the identifier as a desktop id", "org.example.Editor", "", QColor(40, 200, 60)},
        {"the name when the identifier finds nothing", "org.example.Unknown", "Example Editor", QColor(40, 200, 60)},
        {"by name alone", "", "example editor", QColor(40, 200, 60)},
        {"icon name from the pixmaps folder", "org.example.Pixmap", "", QColor(40, 200, 60)},
        {"scalable file", "org.example.Vector", "", QColor(0x80, 0x40, 0xc0)},
        {"the user's icon theme before hicolor", "org.example.Themed", "", QColor(250, 200, 0)},
    };
    for (const Case& c : cases) {
        const std::optional<QImage> icon =
            InstalledApps::iconOnceRead(QLatin1String(c.bundleID), QLatin1String(c.appName));
        ASSERT_TRUE(icon) << c.what;
        EXPECT_EQ(icon->size() / icon->devicePixelRatio(), QSize(64, 64)) << c.what;
        EXPECT_EQ(centreOf(*icon).rgb(), c.colour.rgb()) << c.what;
    }

    const qint64 first = AppIconProvider::icon(QStringLiteral("com.google.Chrome"), {})->cacheKey();
    EXPECT_EQ(AppIconProvider::icon(QStringLiteral("com.google.Chrome"), QStringLiteral("Other"))->cacheKey(), first)
        << "a second call returns the kept image";
}

// The main thread reads no icon: the first ask answers nothing at once, and the icon comes
// with the signal that names its app.
TEST(AppIconProvider, ReadsIconsOffTheMainThread)
{
    const QString bundleID = QStringLiteral("org.example.Messenger");
    AppIconProvider& provider = AppIconProvider::instance();
    QSignalSpy arrived(&provider, &AppIconProvider::arrived);
    EXPECT_EQ(AppIconProvider::icon(bundleID, {}), std::nullopt);
    EXPECT_EQ(provider.readsUnderway(), 1);
    EXPECT_EQ(AppIconProvider::icon(bundleID, QStringLiteral("Example Messenger")), std::nullopt)
        << "asked again while it is read: no second read";
    EXPECT_EQ(provider.readsUnderway(), 1);
    ASSERT_TRUE(arrived.wait(5000));
    const QString key = arrived.takeFirst().at(0).toString();
    EXPECT_TRUE(AppIconProvider::isFor(key, bundleID, {}));
    EXPECT_FALSE(AppIconProvider::isFor(key, QStringLiteral("org.example.Editor"), {}));
    ASSERT_TRUE(AppIconProvider::icon(bundleID, {}));
    EXPECT_EQ(centreOf(*AppIconProvider::icon(bundleID, {})).rgb(), QColor(40, 200, 60).rgb());
}

TEST(AppIconProvider, ReadsNoIconItMustNot)
{
    QElapsedTimer timer;
    timer.start();
    for (const char* bundleID :
         {"org.example.Fifo", "org.example.Huge", "org.example.Bomb", "org.example.Odd", "org.example.Nothing"}) {
        EXPECT_EQ(InstalledApps::iconOnceRead(QLatin1String(bundleID), {}), std::nullopt) << bundleID;
    }
    EXPECT_EQ(AppIconProvider::icon({}, {}), std::nullopt);
    EXPECT_EQ(AppIconProvider::readIconFile(QStringLiteral("pixmaps/editor.png"), 64), std::nullopt)
        << "relative paths are not read";
    EXPECT_LT(timer.elapsed(), 2000) << "the FIFO was not opened";
    EXPECT_EQ(AppIconProvider::instance().readsUnderway(), 0);
    EXPECT_EQ(QImageReader(InstalledApps::systemDataDir() + QStringLiteral("/pixmaps/bomb.png")).size(),
              QSize(60000, 60000))
        << "the oversized picture is what it claims to be";
}

TEST(AppIconProvider, MissesAreLookedUpAgain)
{
    const QString bundleID = QStringLiteral("org.example.Later");
    ASSERT_EQ(AppIconProvider::icon(bundleID, {}), std::nullopt);
    QSignalSpy arrived(&AppIconProvider::instance(), &AppIconProvider::arrived);
    InstalledApps::writeEntry(
        bundleID, QStringLiteral("Name=Later\nIcon=%1/pixmaps/editor.png\n").arg(InstalledApps::systemDataDir()));
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_TRUE(AppIconProvider::isFor(arrived.at(0).at(0).toString(), bundleID, {}));
    EXPECT_TRUE(AppIconProvider::icon(bundleID, {}));
}

// An icon that could not be read is not read again at each ask; a change of the entries has it
// read again.
TEST(AppIconProvider, AFailedReadIsRememberedUntilTheEntriesChange)
{
    const QString bundleID = QStringLiteral("org.example.Retried");
    const QString file = InstalledApps::userDataDir() + QStringLiteral("/retried.png");
    InstalledApps::writeEntry(bundleID, QStringLiteral("Name=Later\nIcon=%1\n").arg(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return DesktopEntries::installed().byId(bundleID).has_value(); }, 5000));
    ASSERT_EQ(InstalledApps::iconOnceRead(bundleID, {}), std::nullopt);

    QFile::copy(InstalledApps::systemDataDir() + QStringLiteral("/pixmaps/editor.png"), file);
    EXPECT_EQ(AppIconProvider::icon(bundleID, {}), std::nullopt);
    EXPECT_EQ(AppIconProvider::instance().readsUnderway(), 0) << "no read for an ask answered before";

    QSignalSpy arrived(&AppIconProvider::instance(), &AppIconProvider::arrived);
    InstalledApps::writeEntry(bundleID, QStringLiteral("Name=Later, again\nIcon=%1\n").arg(file));
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_TRUE(AppIconProvider::icon(bundleID, {}));
}

// A view shows its fallback first and the icon once it has been read, as the entries a test
// gives say.
TEST(AppIconProvider, ABadgeShowsTheIconOnceItArrives)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("blue.png"));
    QImage blue(64, 64, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(file));
    FakeDesktopEntries entries;
    AppIconProvider& provider = AppIconProvider::instance();
    provider.useEntries(&entries);
    entries.install({{QStringLiteral("org.example.Blue"), QStringLiteral("Blue"), file}});

    IslandNotification notification;
    notification.bundleID = QStringLiteral("org.example.Blue");
    AppBadgeIcon badge(notification, 40);
    const auto centre = [&] { return centreOf(badge.grab().toImage()).rgb(); };
    EXPECT_NE(centre(), QColor(0, 0, 255).rgb()) << "the fallback first";
    QSignalSpy arrived(&provider, &AppIconProvider::arrived);
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_EQ(centre(), QColor(0, 0, 255).rgb());
    provider.useEntries(nullptr);
}

TEST(AppTint, AnAppOutsideTheTableTakesItsColourFromItsIcon)
{
    // Firefox has a skin but no curated colour: its red icon gives a red tint once it is read;
    // the accent stands in until then.
    AppIconProvider::instance().useEntries(nullptr);  // nothing read yet
    EXPECT_EQ(AppTint::tint(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox")), IslandTheme::accent());
    ASSERT_TRUE(InstalledApps::iconOnceRead(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox")));
    const QColor tint = AppTint::tint(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"));
    EXPECT_NEAR(tint.hsvHueF(), QColor(230, 40, 20).hsvHueF(), 0.01);
    EXPECT_NEAR(tint.hsvSaturationF(), 0.9, 0.01);
    EXPECT_NEAR(tint.valueF(), 230 / 255.0, 0.01);
}

namespace {

TEST(TraySourceIcon, AnInstalledAppsIconIsKeptAndAMissingAppIsAskedAgain)
{
    ASSERT_TRUE(InstalledApps::iconOnceRead(QStringLiteral("com.google.Chrome"), {}));
    const std::optional<QImage> first = TrayStore::sourceIconStatic(QStringLiteral("com.google.Chrome"));
    ASSERT_TRUE(first);
    EXPECT_EQ(TrayStore::sourceIconStatic(QStringLiteral("com.google.Chrome"))->cacheKey(), first->cacheKey());
    EXPECT_EQ(TrayStore::sourceIconStatic(QStringLiteral("org.example.NotInstalled")), std::nullopt);
    EXPECT_EQ(TrayStore::sourceIconStatic(std::nullopt), std::nullopt);
}

}  // namespace
