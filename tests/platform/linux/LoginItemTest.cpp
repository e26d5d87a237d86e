#include "platform/linux/LoginItem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(LoginItem, RegisteringWritesAnAutostartEntryAndUnregisteringRemovesIt)
{
    QTemporaryDir dir;
    const LoginItem item(dir.filePath("config/autostart"), "/opt/lumeva/bin/lumeva");
    EXPECT_FALSE(item.isEnabled());

    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.entryPath(), dir.filePath("config/autostart/lumeva.desktop"));
    const QByteArray entry = readAll(item.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/lumeva/bin/lumeva\"\n"));

    ASSERT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.unregisterItem(), std::nullopt) << "nothing to remove is no failure";
}

TEST(LoginItem, ExecLineQuotesAndEscapesTheProgramPath)
{
    QTemporaryDir dir;
    const LoginItem item(dir.path(), R"(/opt/My Apps/$HOME "100%"\lumeva)");
    ASSERT_EQ(item.registerItem(), std::nullopt);
    // Inside quotes $, " and \ get a backslash, % doubles, then every backslash of the value doubles.
    EXPECT_TRUE(readAll(item.entryPath()).contains(R"(Exec="/opt/My Apps/\\$HOME \\"100%%\\"\\\\lumeva")"))
        << readAll(item.entryPath()).constData();
}

TEST(LoginItem, AHiddenEntryIsNotEnabled)
{
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"[Desktop Entry]\nExec=lumeva\n", true},
        {"[Desktop Entry]\nHidden=true\nExec=lumeva\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=lumeva\n[Desktop Action quit]\nHidden=true\n", true},
    };
    for (const auto& [entry, enabled] : cases) {
        QTemporaryDir dir;
        const LoginItem item(dir.path());
        writeFile(item.entryPath(), entry);
        EXPECT_EQ(item.isEnabled(), enabled) << entry.constData();
    }
}

TEST(LoginItem, FailuresComeBackAsMessages)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("file"), "in the way");
    const LoginItem blocked(dir.filePath("file/autostart"));
    const std::optional<QString> registerFailure = blocked.registerItem();
    ASSERT_TRUE(registerFailure);
    EXPECT_TRUE(registerFailure->contains(dir.filePath("file/autostart"))) << registerFailure->toStdString();
    EXPECT_FALSE(blocked.isEnabled());

    // An entry that cannot be removed (here a folder with something in it) stays.
    const LoginItem stuck(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("lumeva.desktop/inside"));
    EXPECT_TRUE(stuck.unregisterItem());
    EXPECT_TRUE(QFile::exists(stuck.entryPath()));
}

TEST(LoginItem, StandardFolderFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(LoginItem::standardFolder(), "/srv/config/autostart");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(LoginItem::standardFolder(), QDir::homePath() + "/.config/autostart");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(LoginItem::standardFolder(), QDir::homePath() + "/.config/autostart");
    if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
