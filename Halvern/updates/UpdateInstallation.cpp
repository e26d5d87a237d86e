#include "updates/UpdateInstallation.h"

#include "updates/UpdateService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateInstallation {

namespace {

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

Installation Installation::running()
{
    const QString program = QCoreApplication::applicationFilePath();
    QDir folder = QFileInfo(program).absoluteDir();
    folder.cdUp();
    return {folder.absolutePath(), program, UpdateService::currentVersion()};
}

QString Installation::parentFolder() const
{
    QDir parent(folder);
    parent.cdUp();
    return parent.absolutePath();
}

QString Installation::programInFolder() const { return folder + QLatin1String("/bin/lumeva"); }

QString notAReleaseMessage()
{
    return QStringLiteral("This copy of Lumeva can't update itself: it does not run from a release folder.");
}
QString notWritableMessage()
{
    return QStringLiteral("This copy of Lumeva can't update itself: its folder can't be written.");
}
QString relaunchFailedMessage()
{
    return QStringLiteral("Lumeva could not restart. The update applies at the next start.");
}

std::optional<QString> checkInstallation(const Installation& installation)
{
    const QFileInfo program(installation.program);
    const QFileInfo inFolder(installation.programInFolder());
    if (installation.folder.isEmpty() || !program.exists() || !inFolder.exists() ||
        program.canonicalFilePath() != inFolder.canonicalFilePath() || QFileInfo(installation.folder).isSymLink()) {
        return notAReleaseMessage();
    }
    QFile versionFile(installation.folder + QLatin1String("/VERSION"));
    if (!versionFile.open(QIODevice::ReadOnly) ||
        QString::fromUtf8(versionFile.read(256)).trimmed() != installation.version) {
        return notAReleaseMessage();
    }
    if (!QFileInfo(installation.folder + QLatin1String("/share/lumeva")).isDir()) return notAReleaseMessage();
    if (access(QFile::encodeName(installation.folder).constData(), W_OK) != 0 ||
        access(QFile::encodeName(installation.parentFolder()).constData(), W_OK) != 0) {
        return notWritableMessage();
    }
    return std::nullopt;
}

std::unique_ptr<StagingFolder> StagingFolder::create(const QString& parent, QString* error)
{
    QByteArray pattern = QFile::encodeName(parent + u'/' + QLatin1String(stagingPrefix) + QLatin1String("XXXXXX"));
    if (!mkdtemp(pattern.data())) {  // 0700, a name nobody else holds
        if (error) *error = systemMessage(errno);
        return nullptr;
    }
    return std::unique_ptr<StagingFolder>(new StagingFolder(QFile::decodeName(pattern)));
}

StagingFolder::~StagingFolder()
{
    if (!kept_) QDir(path_).removeRecursively();
}

void removeLeftovers(const QString& parent, const QString& program)
{
    const QString canonicalProgram = QFileInfo(program).canonicalFilePath();
    const QDir folder(parent);
    const QStringList names = folder.entryList({QLatin1String(stagingPrefix) + u'*'},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder.absoluteFilePath(name);
        if (!canonicalProgram.isEmpty() && canonicalProgram.startsWith(QFileInfo(path).canonicalFilePath() + u'/'))
            continue;
        QDir(path).removeRecursively();
    }
}

Renames Renames::system()
{
    return {
        [](const QByteArray& from, const QByteArray& to) {
            return renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
        },
        [](const QByteArray& from, const QByteArray& to) {
            return renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        }};
}

std::optional<QString> swap(const QString& staged, const QString& installed, const QString& previous,
                            const Renames& renames)
{
    const QByteArray stagedPath = QFile::encodeName(staged);
    const QByteArray installedPath = QFile::encodeName(installed);
    const QByteArray previousPath = QFile::encodeName(previous);
    if (renames.exchange(stagedPath, installedPath) == 0) return std::nullopt;

    if (const int error = renames.move(installedPath, previousPath)) return systemMessage(error);
    if (const int error = renames.move(stagedPath, installedPath)) {
        renames.move(previousPath, installedPath);
        return systemMessage(error);
    }
    return std::nullopt;
}

}  // namespace UpdateInstallation
