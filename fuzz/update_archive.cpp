// An update artefact's archive, as arbitrary (tar or gzip-compressed tar) bytes: unpacked with
// the updater's entry checks into a throw-away folder. Whatever it holds, nothing may land
// outside that folder, and what lands inside is only files, folders and symlinks that stay in
// the tree.
#include "FuzzInput.h"

#include "updates/UpdateArtefact.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir scratch;
    const QString root = scratch.path() + QLatin1String("/case");
    QDir(root).removeRecursively();
    QDir().mkpath(root + QLatin1String("/into"));
    QFile archive(root + QLatin1String("/archive"));
    if (!archive.open(QIODevice::WriteOnly)) return 0;
    archive.write(fuzz::bytes(data, size));
    archive.close();

    UpdateArtefact::UnpackLimits limits;
    limits.totalBytes = 4 * 1024 * 1024;
    limits.entries = 1000;
    const auto top = UpdateArtefact::unpack(archive.fileName(), root + QLatin1String("/into"), limits);

    // Only the archive and the folder it was unpacked into are in the case's folder.
    const QStringList names =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    LUMEVA_FUZZ_CHECK(names == (QStringList{QStringLiteral("archive"), QStringLiteral("into")}));
    const QString into = QFileInfo(root + QLatin1String("/into")).canonicalFilePath();
    QDirIterator it(into, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        LUMEVA_FUZZ_CHECK(lstat(QFile::encodeName(path).constData(), &info) == 0);
        LUMEVA_FUZZ_CHECK(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode));
        LUMEVA_FUZZ_CHECK(!(info.st_mode & (S_ISUID | S_ISGID)));
        if (S_ISREG(info.st_mode)) LUMEVA_FUZZ_CHECK(info.st_nlink == 1);
        if (top && S_ISLNK(info.st_mode)) {
            const QString target = QFileInfo(path).symLinkTarget();
            LUMEVA_FUZZ_CHECK(target.startsWith(into + u'/'));
        }
    }
    if (top) LUMEVA_FUZZ_CHECK(QFileInfo(into + u'/' + *top).isDir());
    return 0;
}
