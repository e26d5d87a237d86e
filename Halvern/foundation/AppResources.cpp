#include "foundation/AppResources.h"

#include <QLoggingCategory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcResources, "com.ardwent.halvern.resources")

namespace AppResources {

namespace {

// Whether a relative path given by a caller would point outside the folder it is looked up in.
bool leavesFolder(const QString& path)
{
    if (QDir::isAbsolutePath(path)) return true;
    const QStringList parts = path.split(u'/');
    return parts.contains(QStringLiteral(".."));
}

QStringList findCandidateFolders()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    QStringList folders{programFolder.filePath(QStringLiteral("resources")),
                        QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/lumeva")))};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders.append(QDir(data).filePath(QStringLiteral("lumeva")));
    }
    folders.removeDuplicates();
    if (std::none_of(folders.begin(), folders.end(), [](const QString& f) { return QFileInfo(f).isDir(); })) {
        qCWarning(lcResources) << "no resource folder found; sounds, artwork and the city list are missing";
    }
    return folders;
}

}  // namespace

const QStringList& candidateFolders()
{
    static const QStringList folders = findCandidateFolders();
    return folders;
}

std::optional<QUrl> url(const QString& name, const QString& extension, const QString& subdirectory)
{
    return url(candidateFolders(), name, extension, subdirectory);
}

std::optional<QUrl> url(const QStringList& folders, const QString& name, const QString& extension,
                        const QString& subdirectory)
{
    const QString fileName = extension.isEmpty() ? name : name + u'.' + extension;
    if (name.isEmpty() || leavesFolder(fileName) || leavesFolder(subdirectory)) return std::nullopt;
    const QString relative = subdirectory.isEmpty() ? fileName : subdirectory + u'/' + fileName;
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(relative));
        if (candidate.isFile()) return QUrl::fromLocalFile(candidate.absoluteFilePath());
    }
    return std::nullopt;
}

QString helperProgram(const QString& name, const char* override)
{
    const QString given = qEnvironmentVariable(override);
    if (!given.isEmpty()) return given;
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

}  // namespace AppResources
