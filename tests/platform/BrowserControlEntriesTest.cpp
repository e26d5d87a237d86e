#include "platform/BrowserControlEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Debian's chromium.desktop, as the package installs it (the translations left out).
const QByteArray kChromiumEntry =
    "[Desktop Entry]\n"
    "Version=1.0\n"
    "Name=Chromium\n"
    "GenericName=Web Browser\n"
    "Exec=/usr/bin/chromium %U\n"
    "Terminal=false\n"
    "X-MultipleArgs=false\n"
    "Type=Application\n"
    "Icon=chromium\n"
    "Categories=Network;WebBrowser;\n"
    "MimeType=text/html;text/xml;application/xhtml_xml;x-scheme-handler/http;\n"
    "StartupWMClass=chromium\n"
    "StartupNotify=true\n";

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(BrowserControlEntries, PutsTheFlagAfterTheProgramOfEveryExecLine)
{
    const struct {
        QByteArray exec;
        QByteArray flagged;
    } cases[] = {
        {"Exec=/usr/bin/chromium %U", "Exec=/usr/bin/chromium --force-renderer-accessibility %U"},
        {"Exec=/usr/bin/google-chrome-stable", "Exec=/usr/bin/google-chrome-stable --force-renderer-accessibility"},
        {"Exec=env A=1 B=2 /opt/brave/brave --incognito",
         "Exec=env A=1 B=2 /opt/brave/brave --force-renderer-accessibility --incognito"},
        {"Exec=\"/opt/my browser/run\" %U", "Exec=\"/opt/my browser/run\" --force-renderer-accessibility %U"},
        {"Exec=/usr/bin/chromium --force-renderer-accessibility %U",
         "Exec=/usr/bin/chromium --force-renderer-accessibility %U"},
    };
    for (const auto& [exec, flagged] : cases) {
        const QByteArray entry = "[Desktop Entry]\n" + exec + "\n[Desktop Action new]\n" + exec + "\n";
        const std::optional<QByteArray> result = BrowserControlEntries::withFlag(entry);
        ASSERT_TRUE(result) << exec.toStdString();
        EXPECT_EQ(*result, "[Desktop Entry]\n" + flagged + "\n[Desktop Action new]\n" + flagged + "\n");
        EXPECT_TRUE(BrowserControlEntries::hasFlag(*result));
    }
    EXPECT_FALSE(BrowserControlEntries::withFlag("[Desktop Entry]\nName=x\n"));
    EXPECT_FALSE(BrowserControlEntries::withFlag(QByteArray("Exec=a\0b", 8)));
    EXPECT_FALSE(BrowserControlEntries::hasFlag(kChromiumEntry));
}

TEST(BrowserControlEntries, WritesTheUsersEntriesOfTheInstalledBrowsersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const BrowserControlEntries::Folders folders{
        dir.filePath("home/applications"), {dir.filePath("local/applications"), dir.filePath("usr/applications")}};
    EXPECT_FALSE(BrowserControlEntries::isOn(folders));  // nothing installed
    ASSERT_TRUE(write(dir.filePath("usr/applications/chromium.desktop"), kChromiumEntry));
    ASSERT_TRUE(write(dir.filePath("usr/applications/brave-browser.desktop"), kChromiumEntry));
    // The user's own Brave entry is edited, not replaced by the system's.
    ASSERT_TRUE(
        write(dir.filePath("home/applications/brave-browser.desktop"), "[Desktop Entry]\nExec=/opt/brave %U\n"));
    EXPECT_EQ(BrowserControlEntries::installed(folders), (QStringList{"chromium", "brave-browser"}));
    EXPECT_FALSE(BrowserControlEntries::isOn(folders));

    const BrowserControlEntries::Outcome outcome = BrowserControlEntries::switchOn(folders);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.written, (QStringList{"chromium", "brave-browser"}));
    EXPECT_TRUE(BrowserControlEntries::isOn(folders));
    QByteArray expected = kChromiumEntry;
    expected.replace("Exec=/usr/bin/chromium %U", "Exec=/usr/bin/chromium --force-renderer-accessibility %U");
    EXPECT_EQ(contents(dir.filePath("home/applications/chromium.desktop")), expected);
    EXPECT_EQ(contents(dir.filePath("home/applications/brave-browser.desktop")),
              "[Desktop Entry]\nExec=/opt/brave --force-renderer-accessibility %U\n");
    EXPECT_EQ(contents(dir.filePath("usr/applications/chromium.desktop")), kChromiumEntry);  // never touched

    // Again: nothing left to write. A user entry that cannot be read is left alone, and said.
    EXPECT_TRUE(BrowserControlEntries::switchOn(folders).written.isEmpty());
    ASSERT_TRUE(QFile::remove(dir.filePath("home/applications/chromium.desktop")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("home/applications/chromium.desktop")));
    const BrowserControlEntries::Outcome blocked = BrowserControlEntries::switchOn(folders);
    EXPECT_TRUE(blocked.error);
    EXPECT_FALSE(BrowserControlEntries::isOn(folders));
}
