#include "support/InterruptedSave.h"

#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

QString leaveInterruptedSave(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    const auto names = [&] {
        const QStringList list =
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return QSet<QString>(list.begin(), list.end());
    };
    const QSet<QString> before = names();
    const QByteArray bytes(64 * 1024, 'x');
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        // The write past the limit ends the child by SIGXFSZ, with no core file.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        sigset_t fileSize;
        sigemptyset(&fileSize);
        sigaddset(&fileSize, SIGXFSZ);
        ::sigprocmask(SIG_UNBLOCK, &fileSize, nullptr);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        UserFile::write(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ) return {};
    const QSet<QString> left = names() - before;
    return left.size() == 1 ? *left.begin() : QString();
}
