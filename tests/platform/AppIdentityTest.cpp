#include "platform/AppIdentity.h"

#include <gtest/gtest.h>

TEST(AppIdentity, MapsLinuxNamesToBundleIdentifiers)
{
    struct Case {
        const char* desktopId;
        const char* wmClass;
        const char* wmInstance;
        const char* expected;
    };
    const Case cases[] = {
        // Each app of the table by the names it goes by on Linux.
        {"google-chrome", "Google-chrome", "google-chrome", "com.google.Chrome"},
        {"", "", "google-chrome", "com.google.Chrome"},              // the instance alone is enough
        {"com.google.Chrome.desktop", "", "", "com.google.Chrome"},  // Flatpak id, with the file suffix
        {"brave-browser", "", "", "com.brave.Browser"},
        {"", "Microsoft-edge", "", "com.microsoft.edgemac"},
        {"", "Vivaldi-stable", "vivaldi-stable", "com.vivaldi.Vivaldi"},
        {"firefox", "", "", "org.mozilla.firefox"},
        {"", "firefox-esr", "Navigator", "org.mozilla.firefox"},
        {"", "Opera", "opera", "com.operasoftware.Opera"},
        {"antigravity", "", "", "com.google.antigravity"},
        {"", "Antigravity", "antigravity", "com.google.antigravity"},  // its Linux build's windows
        {"code", "Code", "code", "com.microsoft.VSCode"},
        {"", "Slack", "slack", "com.tinyspeck.slackmacgap"},
        {"", "discord", "discord", "com.hnc.Discord"},
        {"", "zoom", "zoom", "us.zoom.xos"},
        // Messaging clients, by desktop id (any case) or by the app name they post under.
        {"com.rtosta.zapzap", "", "", "net.whatsapp.WhatsApp"},
        {"", "", "ZapZap", "net.whatsapp.WhatsApp"},
        {"com.ktechpit.whatsie.desktop", "", "", "net.whatsapp.WhatsApp"},
        {"", "whatsie", "", "net.whatsapp.WhatsApp"},
        {"com.github.xeco23.WasIstLos", "", "", "net.whatsapp.WhatsApp"},
        {"", "", "wasistlos", "net.whatsapp.WhatsApp"},
        {"sm.puri.Chatty", "", "", "com.apple.MobileSMS"},
        {"org.kde.spacebar", "", "", "com.apple.MobileSMS"},
        {"zapzap-beta", "", "", "zapzap-beta"},                    // names match exactly
        {"ZOOM.DESKTOP", "", "", "us.zoom.xos"},                   // keys ignore case
        {"com.microsoft.vscode", "", "", "com.microsoft.VSCode"},  // the identifier itself, as the table spells it
        // The desktop id wins over the class, the class over the instance.
        {"firefox", "Google-chrome", "", "org.mozilla.firefox"},
        {"", "Slack", "discord", "com.tinyspeck.slackmacgap"},
        // Apps of the Linux desktop: Debian's entries and the classes their windows set.
        {"", "Gnome-terminal", "gnome-terminal-server", "org.gnome.Terminal"},
        {"org.kde.konsole", "konsole", "konsole", "org.kde.konsole"},
        {"", "kitty", "kitty", "kitty"},
        {"", "Alacritty", "Alacritty", "Alacritty"},
        {"debian-xterm", "", "", "xterm"},
        {"", "XTerm", "xterm", "xterm"},
        {"", "UXTerm", "uxterm", "xterm"},
        {"gimp", "Gimp-2.10", "gimp-2.10", "org.gimp.GIMP"},
        {"", "Inkscape", "inkscape", "org.inkscape.Inkscape"},
        {"", "krita", "krita", "org.kde.krita"},
        {"thunderbird", "thunderbird", "Mail", "org.mozilla.Thunderbird"},
        {"", "Evolution", "evolution", "org.gnome.Evolution"},
        {"libreoffice-writer", "libreoffice-writer", "libreoffice", "org.libreoffice.LibreOffice"},
        {"", "Soffice", "soffice", "org.libreoffice.LibreOffice"},
        {"chromium", "Chromium", "chromium", "org.chromium.Chromium"},
        // Unknown apps keep their desktop id as written, else their lower-cased class.
        {"org.example.Notes.desktop", "Notes", "notes", "org.example.Notes"},
        {"", "Foot", "foot", "foot"},
        {"", "", "Editor", "editor"},
        {"", "", "", ""},
        // Unknown entry, known class: the table wins at any key.
        {"org.example.Launcher", "Google-chrome", "", "com.google.Chrome"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppIdentity::bundleIdentifier(QString::fromLatin1(c.desktopId), QString::fromLatin1(c.wmClass),
                                                QString::fromLatin1(c.wmInstance)),
                  QString::fromLatin1(c.expected))
            << c.desktopId << " / " << c.wmClass << " / " << c.wmInstance;
    }
}

TEST(AppIdentity, ReverseLookupGivesDesktopIdsThatMapBack)
{
    EXPECT_EQ(AppIdentity::desktopIdsFor(QStringLiteral("org.mozilla.firefox")).value(0), QStringLiteral("firefox"));
    EXPECT_TRUE(
        AppIdentity::desktopIdsFor(QStringLiteral("com.google.Chrome")).contains(QStringLiteral("com.google.Chrome")))
        << "the Flatpak id is a candidate too";
    EXPECT_TRUE(AppIdentity::desktopIdsFor(QStringLiteral("org.example.Notes")).isEmpty());
    EXPECT_TRUE(AppIdentity::desktopIdsFor(QString()).isEmpty());

    for (const char* bundleID : {"com.google.Chrome",
                                 "com.brave.Browser",
                                 "com.microsoft.edgemac",
                                 "com.vivaldi.Vivaldi",
                                 "org.mozilla.firefox",
                                 "com.operasoftware.Opera",
                                 "com.google.antigravity",
                                 "com.microsoft.VSCode",
                                 "com.tinyspeck.slackmacgap",
                                 "com.hnc.Discord",
                                 "us.zoom.xos",
                                 "net.whatsapp.WhatsApp",
                                 "com.apple.MobileSMS",
                                 "org.chromium.Chromium",
                                 "org.gnome.Terminal",
                                 "org.kde.konsole",
                                 "xterm",
                                 "org.gimp.GIMP",
                                 "org.mozilla.Thunderbird",
                                 "org.libreoffice.LibreOffice"}) {
        const QStringList ids = AppIdentity::desktopIdsFor(QString::fromLatin1(bundleID));
        ASSERT_FALSE(ids.isEmpty()) << bundleID;
        for (const QString& id : ids) {
            EXPECT_EQ(AppIdentity::bundleIdentifier(id, {}, {}), QString::fromLatin1(bundleID)) << id.toStdString();
        }
    }
}

TEST(AppIdentity, KnownIdentifierOfOneNameAndWhichIdsMayBeLookedUp)
{
    EXPECT_EQ(AppIdentity::knownBundleIdentifier(QStringLiteral(" Whatsie ")), QStringLiteral("net.whatsapp.WhatsApp"));
    EXPECT_EQ(AppIdentity::knownBundleIdentifier(QStringLiteral("org.kde.spacebar.desktop")),
              QStringLiteral("com.apple.MobileSMS"));
    EXPECT_EQ(AppIdentity::knownBundleIdentifier(QStringLiteral("org.example.Notes")), QString());
    EXPECT_EQ(AppIdentity::knownBundleIdentifier(QStringLiteral("konsole")), QStringLiteral("org.kde.konsole"));
    EXPECT_EQ(AppIdentity::knownBundleIdentifier(QString()), QString());

    for (const char* id : {"firefox", "org.gnome.Terminal", "com.rtosta.zapzap", "my_app-2"}) {
        EXPECT_TRUE(AppIdentity::isPlainDesktopId(QString::fromUtf8(id))) << id;
    }
    for (const char* id :
         {"", ".hidden", "..", "a..b", "../x", "a/b", "a b", "a;b", "/usr/bin/x", "caf\xc3\xa9", "a\nb"}) {
        EXPECT_FALSE(AppIdentity::isPlainDesktopId(QString::fromUtf8(id))) << id;
    }
}
