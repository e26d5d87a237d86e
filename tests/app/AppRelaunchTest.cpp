#include "app/AppRelaunch.h"
#include "foundation/AppResources.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

// Waits for a file a child process writes; the child runs on its own, so there is no clock
// of ours to move.
bool waitForFile(const QString& path)
{
    const QDeadlineTimer deadline(5000);
    while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(10);
    return QFile::exists(path);
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(contents) == contents.size();
}

TEST(AppRelaunchTest, HandsEveryArgumentOverUnchangedAndMarksTheRelaunch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Stands in for the app: writes the relaunch mark and its arguments, each ended by a NUL.
    const QString program = dir.filePath("print-arguments");
    const QString output = dir.filePath("arguments");
    ASSERT_TRUE(writeFile(program,
                          "#!/bin/sh\n"
                          "{ printf '%s\\0' \"$LUMEVA_RELAUNCH\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; "
                          "done; } > \"$0.part\" && mv \"$0.part\" \"$PRINT_ARGUMENTS_TO\"\n"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PRINT_ARGUMENTS_TO", output.toLocal8Bit());

    const QStringList arguments{"--silent-relaunch", "two  words", "it's \"quoted\"", "$HOME",
                                "`id`; rm -rf x",    "",           "line\nbreak",     "Zürich"};
    ASSERT_TRUE(AppRelaunch::startRelaunch(program, arguments));
    ASSERT_TRUE(waitForFile(output));
    qunsetenv("PRINT_ARGUMENTS_TO");

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> fields = file.readAll().split('\0');
    fields.removeLast();  // after the last NUL
    ASSERT_FALSE(fields.isEmpty());
    EXPECT_EQ(fields.takeFirst(), "1") << "the new instance knows it is a relaunch";
    QStringList received;
    for (const QByteArray& field : fields) received.append(QString::fromUtf8(field));
    EXPECT_EQ(received, arguments);
}

TEST(AppRelaunchTest, AProgramThatCannotStartIsReported)
{
    EXPECT_FALSE(AppRelaunch::startRelaunch(QStringLiteral("/nonexistent/lumeva"), {"--silent-relaunch"}));
}

// A relaunch whose new instance cannot start still ends this one: the app quits its event loop
// rather than running on half-updated or waiting for a restart that never comes.
TEST(AppRelaunchTest, ARelaunchThatCannotStartStillQuits)
{
    bool started = true;
    QTimer::singleShot(0, [&] { started = AppRelaunch::relaunchProgram(QStringLiteral("/nonexistent/lumeva"), {}); });
    // Bounds the wait when the app does not quit; the loop's own result tells which ended it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the app quit after the failed start";
    EXPECT_FALSE(started);
}

TEST(AppRelaunchTest, TheMarkIsTakenOnce)
{
    qputenv(AppRelaunch::markVariable, "1");
    EXPECT_TRUE(AppRelaunch::takeRelaunchMark());
    EXPECT_FALSE(qEnvironmentVariableIsSet(AppRelaunch::markVariable));
    EXPECT_FALSE(AppRelaunch::takeRelaunchMark());
}

TEST(AppResourcesTest, TheFirstFolderThatHasTheFileWins)
{
    QTemporaryDir build, installed;
    ASSERT_TRUE(QDir(build.path()).mkpath("Sounds") && QDir(installed.path()).mkpath("Sounds"));
    ASSERT_TRUE(writeFile(installed.filePath("Sounds/volume.wav"), "RIFF"));
    ASSERT_TRUE(writeFile(installed.filePath("cities.json"), "[]"));
    ASSERT_TRUE(writeFile(build.filePath("cities.json"), "[]"));
    const QStringList folders{build.path(), QStringLiteral("/nonexistent"), installed.path()};

    EXPECT_EQ(AppResources::url(folders, "volume", "wav", "Sounds"),
              QUrl::fromLocalFile(installed.filePath("Sounds/volume.wav")));
    EXPECT_EQ(AppResources::url(folders, "cities.json", {}, {}), QUrl::fromLocalFile(build.filePath("cities.json")));
    EXPECT_EQ(AppResources::url(folders, "volume", "mp3", "Sounds"), std::nullopt);
    EXPECT_EQ(AppResources::url(folders, "volume", "wav", {}), std::nullopt) << "the subdirectory counts";
    EXPECT_EQ(AppResources::url(folders, "Sounds", {}, {}), std::nullopt) << "folders are not resources";
    EXPECT_EQ(AppResources::url(folders, "../cities", "json", "Sounds"), std::nullopt);
    EXPECT_EQ(AppResources::url(folders, "cities", "json", installed.path()), std::nullopt);
}

}  // namespace
