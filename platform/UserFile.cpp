#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcUserFile, "com.ardwent.halvern.files")

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What a path names: the regular file to read and replace (a link followed), nothing yet, or
// something to leave alone.
struct Target {
    UserFile::Reading::State state = UserFile::Reading::State::missing;
    QByteArray path;  // the regular file, or the path itself while missing
    QString error;
};

Target refused(const QString& error) { return {UserFile::Reading::State::refused, {}, error}; }

Target resolve(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0) {
        if (errno == ENOENT) return {UserFile::Reading::State::missing, encoded, {}};
        return refused(path + QStringLiteral(": ") + systemError(errno));
    }
    QByteArray target = encoded;
    if (S_ISLNK(info.st_mode)) {
        char* resolved = ::realpath(encoded.constData(), nullptr);
        if (!resolved) {
            return refused(path + (errno == ELOOP ? QStringLiteral(" is a link that loops")
                                                  : QStringLiteral(" is a link that leads nowhere")));
        }
        target = resolved;
        std::free(resolved);
        if (::stat(target.constData(), &info) != 0) return refused(path + QStringLiteral(": ") + systemError(errno));
    }
    if (!S_ISREG(info.st_mode)) return refused(path + QStringLiteral(" is not a regular file"));
    if (info.st_uid != ::getuid()) return refused(path + QStringLiteral(" belongs to another user"));
    return {UserFile::Reading::State::read, target, {}};
}

// Writes all of `bytes` to `fd`; the errno of the first failure, or 0.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qsizetype>(left, 1 << 20)));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;
        data += written;
        left -= written;
    }
    return 0;
}

}  // namespace

UserFile::Reading UserFile::read(const QString& path, qint64 maxBytes)
{
    const Target target = resolve(path);
    if (target.state != Reading::State::read) return {target.state, {}, target.error};
    Reading reading{Reading::State::refused, {}, {}};
    const int fd = ::open(target.path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        reading.error = path + QStringLiteral(": ") + systemError(errno);
        return reading;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reading.error = path + QStringLiteral(" is not a regular file");
    } else if (info.st_size > maxBytes) {
        reading = {Reading::State::tooLarge, {}, path + QStringLiteral(" is too large (%1 bytes)").arg(info.st_size)};
    } else {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                // The file grew while read: read on, up to the limit.
                if (bytes.size() > maxBytes) break;
                bytes.resize(std::min<qsizetype>(bytes.size() + 4096, qsizetype(maxBytes) + 1));
            }
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reading.error = path + QStringLiteral(": ") + systemError(errno);
                break;
            }
            if (got == 0) {
                bytes.truncate(filled);
                reading = {Reading::State::read, bytes, {}};
                break;
            }
            filled += got;
        }
        if (reading.state != Reading::State::read && reading.error.isEmpty()) {
            reading = {Reading::State::tooLarge, {}, path + QStringLiteral(" is too large")};
        }
    }
    ::close(fd);
    return reading;
}

std::optional<QString> UserFile::write(const QString& path, const QByteArray& bytes, mode_t mode)
{
    const Target target = resolve(path);
    if (target.state == Reading::State::refused) return target.error + QStringLiteral("; it is not replaced");
    const QString folder = QFileInfo(QFile::decodeName(target.path)).absolutePath();
    if (auto error = makeFolder(folder)) return error;

    QByteArray temporary = target.path + temporaryMarker + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return QStringLiteral("cannot save %1: %2").arg(path, systemError(errno));
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return QStringLiteral("cannot save %1: %2; the file is left as it was").arg(path, systemError(error));
    };
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (const int error = writeAll(fd, bytes)) return fail(error);
    if (::fsync(fd) != 0) return fail(errno);
    // What the file system holds must be all that was written, not what it promised to hold.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(errno);
    if (info.st_size != bytes.size()) return fail(EIO);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return QStringLiteral("cannot save %1: %2; the file is left as it was").arg(path, systemError(error));
    }
    if (::rename(temporary.constData(), target.path.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return QStringLiteral("cannot save %1: %2; the file is left as it was").arg(path, systemError(error));
    }
    // The new name must reach the disk too. The content is already in place, so a failure
    // here is only worth a line in the log.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || (::fsync(folderFd) != 0 && errno != EINVAL)) {
        qCWarning(lcUserFile).noquote() << "the folder of" << path << "could not be synced:" << systemError(errno);
    }
    if (folderFd >= 0) ::close(folderFd);
    return std::nullopt;
}

int UserFile::removeAbandonedTemporaries(const QString& path)
{
    const Target target = resolve(path);
    if (target.state == Reading::State::refused) return 0;
    const QFileInfo file(QFile::decodeName(target.path));
    const QString prefix = file.fileName() + QLatin1String(temporaryMarker);
    const QDir folder(file.absolutePath());
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    // Compared by hand, not as a pattern: the file's own name may hold "*", "?" or "[".
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) continue;
        // mkostemp's letters and digits.
        const QStringView suffix = QStringView(name).sliced(prefix.size());
        const bool madeHere = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        });
        if (!madeHere) continue;
        const QByteArray encoded = QFile::encodeName(folder.filePath(name));
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) continue;
        // Written to lately: a save that may still be running. A time ahead of the clock counts as lately.
        const auto written =
            std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        if (now - written <= longestSave) continue;
        if (::unlink(encoded.constData()) == 0) ++removed;
    }
    if (removed > 0) {
        qCInfo(lcUserFile).noquote() << "removed" << removed << "unfinished saves of" << path
                                     << "left by a process that was stopped while saving";
    }
    return removed;
}

std::optional<QString> UserFile::makeFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString partial;
    for (const QString& part : parts) {
        partial += u'/' + part;
        const QByteArray encoded = QFile::encodeName(partial);
        if (::mkdir(encoded.constData(), privateFolder) == 0) {
            // Made here: private whatever the umask says.
            ::chmod(encoded.constData(), privateFolder);
            continue;
        }
        struct stat info {};
        if (errno == EEXIST && ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        const int error = errno == EEXIST ? ENOTDIR : errno;
        return QStringLiteral("cannot make the folder %1: %2").arg(partial, systemError(error));
    }
    return std::nullopt;
}
