#include "foundation/SettingsFile.h"

#include "platform/UserFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace {

// Versions that saved through QSettings guarded each save with "<file>.lock"; one killed while
// taking it left it empty. Nothing uses it now: the leftover goes.
void removeAbandonedLock(const QString& path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const QFileInfo lock(lockPath);
    if (!lock.exists() || !lock.isFile() || lock.size() != 0) return;
    if (QFile::remove(lockPath)) {
        qCInfo(lcSettings).noquote() << "removed the empty lock" << lockPath << "left by an older version";
    }
}

// Whether saving could replace the file: the file and its folder must both be writable,
// because the new content is written beside it and renamed over it.
bool canReplace(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.exists() && !file.isWritable()) return false;
    return !folder.exists() || folder.isWritable();
}

}  // namespace

QString SettingsFile::recoveredPath(const QString& path) { return path + QStringLiteral(".recovered"); }

std::unique_ptr<SettingsStore> SettingsFile::open(const QString& path)
{
    removeAbandonedLock(path);
    // Saves cut short by a killed process leave their temporaries; those long untouched go.
    UserFile::removeAbandonedTemporaries(path);
    UserFile::removeAbandonedTemporaries(recoveredPath(path));
    auto settings = std::make_unique<SettingsStore>(path);
    if (settings->status() == SettingsStore::NoError) {
        if (!canReplace(path)) {
            settings->keepInMemoryOnly();
            qCWarning(lcSettings).noquote()
                << "the settings file" << path << "cannot be written: changes last until Lumeva quits";
        }
        return settings;
    }

    const QString problem = settings->readError();
    const QString copyPath = recoveredPath(path);
    // Recovered once: from then on the copy is the settings, with everything saved there since,
    // and the file beside it stays as the user left it.
    if (QFileInfo(copyPath).exists() || QFileInfo(copyPath).isSymLink()) {
        auto recovered = std::make_unique<SettingsStore>(copyPath);
        if (recovered->status() == SettingsStore::NoError && canReplace(copyPath)) {
            qCWarning(lcSettings).noquote() << "the settings file" << path << "is left untouched:" << problem
                                            << QStringLiteral("; Lumeva uses its recovered copy %1").arg(copyPath);
            return recovered;
        }
        // Neither file can be used as it stands: both stay as they are.
        settings->keepInMemoryOnly();
        qCWarning(lcSettings).noquote()
            << "the settings file" << path << "is left untouched:" << problem
            << QStringLiteral(
                   "; its recovered copy %1 cannot be used either (%2), so what could be read is used "
                   "until Lumeva quits")
                   .arg(copyPath, recovered->status() == SettingsStore::NoError ? QStringLiteral("it cannot be written")
                                                                                : recovered->readError());
        return settings;
    }
    settings->moveTo(copyPath);
    if (settings->sync()) {
        qCWarning(lcSettings).noquote() << "the settings file" << path << "is left untouched:" << problem
                                        << QStringLiteral(
                                               "; Lumeva uses what it could read, copied to %1, and "
                                               "saves its changes there")
                                               .arg(copyPath);
    } else {
        settings->keepInMemoryOnly();
        qCWarning(lcSettings).noquote() << "the settings file" << path << "is left untouched:" << problem
                                        << QStringLiteral(
                                               "; what could be read is used until Lumeva quits (%1 "
                                               "cannot be written)")
                                               .arg(copyPath);
    }
    return settings;
}
