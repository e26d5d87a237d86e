#include "platform/UserFile.h"

#include "support/FileSizeLimit.h"
#include "support/InterruptedSave.h"
#include "support/PathsThatAreNoFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets the time a file was last written `seconds` before now (after it, for a negative count).
void writtenAgo(const QString& path, int seconds)
{
    timespec times[2];
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A save cut short by a kill leaves its temporary beside the file; a later start removes it once
// no save can still be writing it, and nothing else: not a name that merely looks alike, not
// what older versions' saves left (no rule tells those from the user's own copies), not what
// is no regular file of the user's, the file itself least of all.
TEST(UserFile, OnlyTemporariesOfSavesKilledLongAgoAreRemoved)
{
    QTemporaryDir dir;
    const QString index = dir.filePath("index.json");
    writeFile(index, "[]", 0600);
    const int old = int(std::chrono::seconds(UserFile::longestSave).count()) + 60;
    const QString marker = QString::fromLatin1(UserFile::temporaryMarker);
    struct Entry {
        QString name;
        int age;  // seconds since it was last written
        bool removed;
    };
    const Entry entries[] = {
        {leaveInterruptedSave(index), old, true},
        {leaveInterruptedSave(index), 0, false},      // perhaps another instance, saving now
        {leaveInterruptedSave(index), -3600, false},  // written "later" by a clock set back since
        {"index.json" + marker + "Zz9Zz9", old, true},
        {"index.json" + marker + "a1B2c", old, false},
        {"index.json" + marker + "a1B2c3d", old, false},
        {"index.json" + marker + "a1-2c3", old, false},
        {"index.json.a1B2c3", old, false},  // an earlier version's temporary, or the user's copy
        {"index.json.QWERTY", old, false},
        {"index.json.rejected-20261216T101010Z", old, false},
        {"tray.json" + marker + "a1B2c3", old, false},
    };
    for (const Entry& entry : entries) {
        ASSERT_FALSE(entry.name.isEmpty()) << "a save cut short leaves its temporary";
        if (!QFile::exists(dir.filePath(entry.name))) writeFile(dir.filePath(entry.name), "[", 0600);
        writtenAgo(dir.filePath(entry.name), entry.age);
    }
    const QString folder = "index.json" + marker + "F0lder";
    const QString link = "index.json" + marker + "L1nked";
    ASSERT_TRUE(QDir().mkdir(dir.filePath(folder)));
    ASSERT_TRUE(QFile::link(index, dir.filePath(link)));
    writtenAgo(dir.filePath(folder), old);
    writtenAgo(dir.filePath(link), old);

    EXPECT_EQ(UserFile::removeAbandonedTemporaries(index), 2);
    for (const Entry& entry : entries) {
        EXPECT_EQ(QFile::exists(dir.filePath(entry.name)), !entry.removed) << entry.name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink());
    EXPECT_EQ(contentOf(index), "[]");

    // Through a link, the temporaries beside the file it leads to.
    const QString linkToIndex = dir.filePath("link.json");
    ASSERT_TRUE(QFile::link(index, linkToIndex));
    const QString leftover = leaveInterruptedSave(linkToIndex);
    ASSERT_TRUE(leftover.startsWith("index.json" + marker)) << leftover.toStdString();
    writtenAgo(dir.filePath(leftover), old);
    EXPECT_EQ(UserFile::removeAbandonedTemporaries(linkToIndex), 1);
    EXPECT_EQ(UserFile::removeAbandonedTemporaries(dir.filePath("missing.json")), 0);
}

TEST(UserFile, SavesArePrivateAndMadeFoldersToo)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    // A new file in folders that don't exist yet: all made for the user alone.
    const QString fresh = dir.filePath("made/deeper/settings.ini");
    ASSERT_EQ(UserFile::write(fresh, "a=1\n"), std::nullopt);
    EXPECT_EQ(contentOf(fresh), "a=1\n");
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(modeOf(dir.filePath("made")), 0700u);
    EXPECT_EQ(modeOf(dir.filePath("made/deeper")), 0700u);
    EXPECT_EQ(modeOf(dir.path()), 0755u) << "a folder that was there is left as it is";

    // A file others could read is replaced by one they can't; a script stays the user's to run.
    const QString shared = dir.filePath("shared.ini");
    writeFile(shared, "old", 0644);
    ASSERT_EQ(UserFile::write(shared, "new"), std::nullopt);
    EXPECT_EQ(contentOf(shared), "new");
    EXPECT_EQ(modeOf(shared), 0600u);
    const QString script = dir.filePath("hook.sh");
    writeFile(script, "#!/bin/sh\n", 0755);
    ASSERT_EQ(UserFile::write(script, "#!/bin/sh\nexit 0\n", UserFile::privateScript), std::nullopt);
    EXPECT_EQ(modeOf(script), 0700u);

    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"hook.sh", "made", "shared.ini"})) << "no temporary is left";
}

// A link to the user's regular file is followed for reading and writing and stays a link;
// anything else is neither read (nor waited on) nor replaced.
TEST(UserFile, OnlyRegularFilesAreReadAndReplaced)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.ini");
    writeFile(real, "linked", 0600);
    const QString link = dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(real, link));
    const UserFile::Reading linked = UserFile::read(link, 1024);
    EXPECT_EQ(linked.state, UserFile::Reading::State::read);
    EXPECT_EQ(linked.bytes, "linked");
    ASSERT_EQ(UserFile::write(link, "saved"), std::nullopt);
    EXPECT_EQ(typeAt(link), mode_t(S_IFLNK));
    EXPECT_EQ(contentOf(real), "saved");

    for (const PathThatIsNoFile& c : pathsThatAreNoFile()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString path = caseDir.filePath("s.ini");
        c.make(path);
        QElapsedTimer timer;
        timer.start();
        const UserFile::Reading reading = UserFile::read(path, 1024);
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(reading.state, UserFile::Reading::State::refused);
        EXPECT_TRUE(reading.error.contains(path)) << reading.error.toStdString();
        const std::optional<QString> error = UserFile::write(path, "replaced");
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(path));
        EXPECT_EQ(typeAt(path), c.type) << "left as it was";
    }
    EXPECT_EQ(UserFile::read(dir.filePath("missing.ini"), 1024).state, UserFile::Reading::State::missing);
    writeFile(dir.filePath("large.ini"), QByteArray(2000, 'x'), 0600);
    EXPECT_EQ(UserFile::read(dir.filePath("large.ini"), 1024).state, UserFile::Reading::State::tooLarge);
}

// The disk fills up mid-write: the file keeps its old content whole, no temporary is left,
// and the error says why; the next save, with room again, goes through.
TEST(UserFile, AWriteThatRunsOutOfRoomLeavesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("index.json");
    const QByteArray old(3000, 'o');
    writeFile(path, old, 0600);
    const QByteArray larger(64 * 1024, 'n');
    for (const qsizetype room : {qsizetype(0), qsizetype(4096)}) {
        SCOPED_TRACE(room);
        std::optional<QString> error;
        {
            FileSizeLimit limit{rlim_t(room)};
            ASSERT_TRUE(limit.active());
            error = UserFile::write(path, larger);
        }
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(path) && error->contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << error->toStdString();
        EXPECT_EQ(contentOf(path), old);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"index.json"});
    }
    ASSERT_EQ(UserFile::write(path, larger), std::nullopt);
    EXPECT_EQ(contentOf(path), larger);
}

}  // namespace
