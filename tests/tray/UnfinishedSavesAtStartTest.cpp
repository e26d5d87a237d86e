// What stays beside the settings file and the tray's index when the app starts: the user's own
// copies, whatever they are called, and what a save killed a moment ago left (another instance
// may be writing it); what a save killed long ago left goes.
#include "foundation/SettingsFile.h"
#include "platform/UserFile.h"
#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"
#include "support/InterruptedSave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writtenAgo(const QString& path, std::chrono::seconds ago)
{
    timespec times[2];
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= ago.count();
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(UnfinishedSavesAtStart, OnlyWhatASaveKilledLongAgoLeftIsRemoved)
{
    QTemporaryDir dir;
    struct Start {
        const char* name;
        QString file;
        QByteArray content;
        std::function<void()> start;
    };
    const QString settingsPath = dir.filePath("config/lumeva.ini");
    const QString trayPath = dir.filePath("Tray");
    const Start starts[] = {
        {"the settings file", settingsPath, "[General]\nhoverHaptic=false\n",
         [&] { SettingsFile::open(settingsPath); }},
        {"the tray's index", trayPath + "/index.json", TrayIndex::encode({}), [&] { TrayFolder(trayPath).load(); }},
    };
    // Copies a person made by hand a while ago: none is the app's.
    const char* ownCopies[] = {"bak001", "Backup", "BACKUP", "v2copy", "2024q4", "old123", "backup"};
    const auto longAgo =
        std::chrono::duration_cast<std::chrono::seconds>(UserFile::longestSave) + std::chrono::hours(1);
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(start.file).path()));
        writeFile(start.file, start.content);
        for (const char* suffix : ownCopies) {
            writeFile(start.file + u'.' + QLatin1String(suffix), suffix);
            writtenAgo(start.file + u'.' + QLatin1String(suffix), longAgo);
        }
        const QString killedLongAgo = leaveInterruptedSave(start.file);
        const QString killedJustNow = leaveInterruptedSave(start.file);
        ASSERT_FALSE(killedLongAgo.isEmpty());
        ASSERT_FALSE(killedJustNow.isEmpty());
        const QString folder = QFileInfo(start.file).path() + u'/';
        writtenAgo(folder + killedLongAgo, longAgo);

        start.start();

        for (const char* suffix : ownCopies) {
            EXPECT_EQ(contentOf(start.file + u'.' + QLatin1String(suffix)), suffix) << suffix;
        }
        EXPECT_FALSE(QFile::exists(folder + killedLongAgo)) << killedLongAgo.toStdString();
        EXPECT_TRUE(QFile::exists(folder + killedJustNow)) << killedJustNow.toStdString();
        EXPECT_EQ(contentOf(start.file), start.content);
    }
}

}  // namespace
