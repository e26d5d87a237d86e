#include "foundation/MediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaModule, "com.ardwent.halvern.mediamodule")

namespace {

const QString moduleFile = QStringLiteral("lumeva-media.so");

}  // namespace

MediaModule* MediaModule::loaded()
{
    static MediaModule* const module = load(candidates());
    return module;
}

QStringList MediaModule::candidates()
{
    const QString given = qEnvironmentVariable("LUMEVA_MEDIA_MODULE");
    if (!given.isEmpty()) return {given};
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(moduleFile),
            QDir::cleanPath(program.filePath(QStringLiteral("../lib/lumeva/") + moduleFile))};
}

MediaModule* MediaModule::load(const QStringList& files)
{
    QStringList reasons;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile()) {
            reasons.append(file + QStringLiteral(": no such file"));
            continue;
        }
        // Never unloaded: the sounds and clips it made run its code until the process ends.
        QLibrary library(file);
        if (!library.load()) {
            reasons.append(library.errorString());
            continue;
        }
        using Entry = MediaModule* (*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve(kMediaModuleEntry));
        if (MediaModule* module = entry ? entry() : nullptr) return module;
        reasons.append(file + QStringLiteral(": no media module in it"));
        library.unload();
    }
    qCWarning(lcMediaModule).noquote() << "The cues stay silent and the device clips still: the media module cannot be"
                                       << "loaded:" << reasons.join(QStringLiteral("; "));
    return nullptr;
}
