#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

// What may stand where the app keeps one of its files without being a file it can read or
// replace: each case makes itself at a path, and names the type lstat() must still find there
// once the code under test has been at it.
struct PathThatIsNoFile {
    const char* name;
    std::function<void(const QString& path)> make;
    mode_t type;
};

inline std::vector<PathThatIsNoFile> pathsThatAreNoFile()
{
    return {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         S_IFIFO},
        {"a link to itself", [](const QString& path) { ASSERT_TRUE(QFile::link(path, path)); }, S_IFLNK},
        {"a link that loops through another",
         [](const QString& path) {
             const QString other = QFileInfo(path).absolutePath() + QStringLiteral("/loop-b");
             ASSERT_TRUE(QFile::link(other, path));
             ASSERT_TRUE(QFile::link(path, other));
         },
         S_IFLNK},
        {"a link that leads nowhere", [](const QString& path) { ASSERT_TRUE(QFile::link("/nonexistent/x", path)); },
         S_IFLNK},
        {"a link to a device", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, S_IFLNK},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, S_IFDIR},
        {"a socket",
         [](const QString& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path) - 1);
             const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
             ::close(fd);
             ASSERT_EQ(bound, 0);
         },
         S_IFSOCK},
    };
}

// The type of what stands at `path` (S_IFREG, S_IFLNK...), without following a link; 0 for
// nothing.
inline mode_t typeAt(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
