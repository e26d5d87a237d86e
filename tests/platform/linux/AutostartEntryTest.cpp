#include "platform/linux/AutostartEntry.h"

#include "platform/DesktopEntryValues.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

TEST(AutostartEntry, RegisteringWritesAnAutostartEntryAndUnregisteringRemovesIt)
{
    QTemporaryDir dir;
    const AutostartEntry item(dir.filePath("config/autostart"), "/opt/lumeva/bin/lumeva", QStringList{});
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

TEST(AutostartEntry, ExecLineQuotesAndEscapesTheProgramPath)
{
    QTemporaryDir dir;
    const AutostartEntry item(dir.path(), R"(/opt/My Apps/$HOME "100%"\lumeva)", QStringList{});
    ASSERT_EQ(item.registerItem(), std::nullopt);
    // Inside quotes $, " and \ get a backslash, % doubles, then every backslash of the value doubles.
    EXPECT_TRUE(readAll(item.entryPath()).contains(R"(Exec="/opt/My Apps/\\$HOME \\"100%%\\"\\\\lumeva")"))
        << readAll(item.entryPath()).constData();
}

// A program file of the tests': an empty script, runnable or not.
QString makeProgram(const QString& path, bool runnable = true)
{
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                 : QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Installs the app into `prefix` as its install does: the program in bin, and the menu's desktop
// entry, written by the install's own step, in share/applications.
QString install(const QString& prefix, bool runnable = true)
{
    QProcess cmake;
    cmake.start(
        QStringLiteral(LUMEVA_CMAKE),
        {"-DCMAKE_INSTALL_PREFIX=" + prefix, QStringLiteral("-DLUMEVA_DESKTOP_TEMPLATE=" LUMEVA_DESKTOP_ENTRY_TEMPLATE),
         "-DLUMEVA_DESKTOP_STAGED=" + prefix + "/staged", QStringLiteral("-P"),
         QStringLiteral(LUMEVA_DESKTOP_ENTRY_INSTALL)});
    EXPECT_TRUE(cmake.waitForFinished(30000));
    EXPECT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().constData();
    EXPECT_TRUE(QFile::exists(prefix + "/share/applications/lumeva.desktop"));
    return makeProgram(prefix + "/bin/lumeva", runnable);
}

// What the autostart entry starts.
QString started(const AutostartEntry& item)
{
    return DesktopEntryValues::execProgram(readAll(item.entryPath())).value_or(QStringLiteral("(none)"));
}

// The entry starts the installed program where there is one, so that it outlives the clone it
// was switched on from.
TEST(AutostartEntry, TheEntryStartsTheInstalledProgram)
{
    QTemporaryDir dir;
    const QString build = makeProgram(dir.filePath("clone/build/Halvern/lumeva"));
    const QString home = dir.filePath("home/.local");
    const QString opt = dir.filePath("opt/Lumeva $Apps \"100%\"");  // quoted on the Exec line
    const QString installedHome = install(home);
    const QString installedOpt = install(opt);
    install(dir.filePath("not-runnable"), false);
    QFile::remove(install(dir.filePath("removed")));
    const QString noData = dir.filePath("no-data");

    struct Case {
        const char* what;
        QString running;
        QStringList dataFolders;
        QString started;
    };
    const Case cases[] = {
        {"a build never installed", build, {noData}, build},
        {"a build, installed since", build, {noData, home + "/share", opt + "/share"}, installedHome},
        {"a build, installed where the entry is quoted", build, {opt + "/share"}, installedOpt},
        {"the installed program itself", installedOpt, {home + "/share"}, installedOpt},
        {"an entry whose program is not runnable", build, {dir.filePath("not-runnable/share")}, build},
        {"an entry whose program is gone", build, {dir.filePath("removed/share")}, build},
    };
    for (const Case& c : cases) {
        const AutostartEntry item(dir.filePath("autostart"), c.running, c.dataFolders);
        EXPECT_EQ(item.program(), c.started) << c.what;
        ASSERT_EQ(item.registerItem(), std::nullopt) << c.what;
        EXPECT_EQ(started(item), c.started) << c.what;
    }
}

// Switched on from the clone, then installed: switching it on again rewrites the entry.
TEST(AutostartEntry, RegisteringAgainAfterAnInstallRewritesTheEntry)
{
    QTemporaryDir dir;
    const QString build = makeProgram(dir.filePath("clone/build/Halvern/lumeva"));
    const QString data = dir.filePath("home/.local/share");
    const AutostartEntry item(dir.filePath("autostart"), build, QStringList{data});
    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(started(item), build);

    const QString installed = install(dir.filePath("home/.local"));
    EXPECT_TRUE(item.isEnabled());
    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(started(item), installed);
}

TEST(AutostartEntry, AHiddenEntryIsNotEnabled)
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
        const AutostartEntry item(dir.path());
        writeFile(item.entryPath(), entry);
        EXPECT_EQ(item.isEnabled(), enabled) << entry.constData();
    }
}

TEST(AutostartEntry, FailuresComeBackAsMessages)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("file"), "in the way");
    const AutostartEntry blocked(dir.filePath("file/autostart"));
    const std::optional<QString> registerFailure = blocked.registerItem();
    ASSERT_TRUE(registerFailure);
    EXPECT_TRUE(registerFailure->contains(dir.filePath("file/autostart"))) << registerFailure->toStdString();
    EXPECT_FALSE(blocked.isEnabled());

    // An entry that cannot be removed (here a folder with something in it) stays.
    const AutostartEntry stuck(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("lumeva.desktop/inside"));
    EXPECT_TRUE(stuck.unregisterItem());
    EXPECT_TRUE(QFile::exists(stuck.entryPath()));
}

TEST(AutostartEntry, StandardFolderFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(AutostartEntry::standardFolder(), "/srv/config/autostart");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(AutostartEntry::standardFolder(), QDir::homePath() + "/.config/autostart");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartEntry::standardFolder(), QDir::homePath() + "/.config/autostart");
    if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
