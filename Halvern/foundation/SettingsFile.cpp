#include "foundation/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace {

QString problem(QSettings::Status status)
{
    return status == QSettings::FormatError ? QStringLiteral("it is not a settings file Lumeva can parse")
                                            : QStringLiteral("it cannot be read");
}

// QSettings guards each save with "<file>.lock", holding the saving process's id. A process
// killed while creating that lock leaves it empty, and the next save would wait half a minute
// before calling it stale, with the app frozen in it. The app runs once per session, so an empty
// lock at start is such a leftover.
void removeAbandonedLock(const QString& path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const QFileInfo lock(lockPath);
    if (!lock.exists() || !lock.isFile() || lock.size() != 0) return;
    if (QFile::remove(lockPath)) {
        qCInfo(lcSettings).noquote() << "removed the empty lock" << lockPath << "left by a save that was cut short";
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

std::unique_ptr<QSettings> SettingsFile::open(const QString& path)
{
    removeAbandonedLock(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() == QSettings::NoError) {
        if (!canReplace(path)) {
            qCWarning(lcSettings).noquote()
                << "the settings file" << path << "cannot be written: changes last until Lumeva quits";
        }
        return settings;
    }

    const QString copyPath = recoveredPath(path);
    auto copy = std::make_unique<QSettings>(copyPath, QSettings::IniFormat);
    copy->clear();
    for (const QString& key : settings->allKeys()) {
        if (!key.isEmpty()) copy->setValue(key, settings->value(key));
    }
    copy->sync();
    const bool saved = copy->status() == QSettings::NoError;
    qCWarning(lcSettings).noquote() << "the settings file" << path
                                    << "is left untouched:" << problem(settings->status())
                                    << (saved ? QStringLiteral("; Lumeva uses what it could read, copied to %1, and "
                                                               "saves its changes there")
                                                    .arg(copyPath)
                                              : QStringLiteral("; what could be read is used until Lumeva quits (%1 "
                                                               "cannot be written)")
                                                    .arg(copyPath));
    return copy;
}
