#include "platform/LocalFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> LocalFile::readRegular(const QString& path, qint64 maxBytes)
{
    // Opened without blocking, so a FIFO or a device cannot hold the reader; checked on the
    // open descriptor, so the file cannot be swapped between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= maxBytes) {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0) break;
            filled += got;
            if (got == 0 || filled == bytes.size()) {
                // A file that grew past its size while read is refused rather than cut.
                char extra = 0;
                if (got != 0 && ::read(fd, &extra, 1) != 0) break;
                bytes.truncate(filled);
                if (!bytes.isEmpty()) result = bytes;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}
