#include "platform/UserFile.h"

#include "support/FileSizeLimit.h"
#include "support/PathsThatAreNoFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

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

// A save cut short by a kill leaves its temporary beside the file; the next start removes those
// and nothing else, the file itself least of all.
TEST(UserFile, TemporariesOfSavesCutShortAreRemoved)
{
    QTemporaryDir dir;
    const QString index = dir.filePath("index.json");
    writeFile(index, "[]", 0600);
    struct Entry {
        const char* name;
        bool removed;
    };
    const Entry entries[] = {
        {"index.json.a1B2c3", true},  {"index.json.QWERTY", true},   {"index.json.000000", true},
        {"index.json.backup", false},  // a word: someone's own copy
        {"index.json.ab12", false},   {"index.json.a1B2c3d", false}, {"index.json.rejected-20261216T101010Z", false},
        {"index.jsonXa1B2c", false},  {"tray.json.a1B2c3", false},
    };
    for (const Entry& entry : entries) writeFile(dir.filePath(entry.name), "[", 0600);
    ASSERT_TRUE(QDir().mkdir(dir.filePath("index.json.F0lder")));
    ASSERT_TRUE(QFile::link(index, dir.filePath("index.json.L1nked")));

    EXPECT_EQ(UserFile::removeAbandonedTemporaries(index), 3);
    for (const Entry& entry : entries) EXPECT_EQ(QFile::exists(dir.filePath(entry.name)), !entry.removed) << entry.name;
    EXPECT_TRUE(QFileInfo(dir.filePath("index.json.F0lder")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath("index.json.L1nked")).isSymLink());
    EXPECT_EQ(contentOf(index), "[]");

    // Through a link, the temporaries beside the file it leads to.
    const QString link = dir.filePath("link.json");
    ASSERT_TRUE(QFile::link(index, link));
    writeFile(dir.filePath("index.json.Zz9Zz9"), "[", 0600);
    EXPECT_EQ(UserFile::removeAbandonedTemporaries(link), 1);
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
