#include "platform/linux/AutostartEntry.h"

#include "platform/DesktopEntryValues.h"
#include "platform/LocalFile.h"
#include "platform/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const entryName = "lumeva.desktop";

// No desktop entry is anywhere near this long.
constexpr qint64 maxEntryBytes = 1024 * 1024;

// Whether the entry's main group says Hidden=true, which desktops read as "deleted".
bool isHidden(const QByteArray& entry)
{
    return DesktopEntryValues::mainGroupValue(entry, u"Hidden") == QLatin1String("true");
}

// The executable file an installed desktop entry names by its full path; none for anything else.
std::optional<QString> namedProgram(const QString& entryPath)
{
    const std::optional<QByteArray> entry = LocalFile::readRegular(entryPath, maxEntryBytes);
    if (!entry) return std::nullopt;
    const std::optional<QString> program = DesktopEntryValues::execProgram(*entry);
    if (!program || !LocalFile::isAbsolutePath(*program)) return std::nullopt;
    const QFileInfo file(*program);
    if (!file.isFile() || !file.isExecutable()) return std::nullopt;
    return program;
}

QString installedEntry(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("applications/") + entryName);
}

}  // namespace

std::unique_ptr<LoginItem> LoginItem::create()
{
    return std::make_unique<AutostartEntry>(AutostartEntry::standardFolder());
}

AutostartEntry::AutostartEntry(QString autostartFolder, QString executable, std::optional<QStringList> dataFolders)
    : folder_(std::move(autostartFolder))
    , executable_(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable))
    , dataFolders_(dataFolders ? std::move(*dataFolders)
                               : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
{
}

QString AutostartEntry::program() const
{
    // Installed, a program sits in <prefix>/bin with the menu's entry in <prefix>/share.
    const QString ownPrefix = QFileInfo(executable_).absoluteDir().filePath(QStringLiteral("../share"));
    const std::optional<QString> own = namedProgram(installedEntry(ownPrefix));
    const QString running = QFileInfo(executable_).canonicalFilePath();
    if (own && !running.isEmpty() && QFileInfo(*own).canonicalFilePath() == running) return executable_;
    for (const QString& folder : dataFolders_) {
        if (const std::optional<QString> installed = namedProgram(installedEntry(folder))) return *installed;
    }
    return executable_;
}

QString AutostartEntry::standardFolder()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path here.
    if (!LocalFile::isAbsolutePath(configHome)) configHome = QDir::homePath() + "/.config";
    return configHome + "/autostart";
}

QString AutostartEntry::entryPath() const { return QDir(folder_).filePath(entryName); }

bool AutostartEntry::isEnabled() const
{
    const UserFile::Reading entry = UserFile::read(entryPath(), maxEntryBytes);
    return entry.state == UserFile::Reading::State::read && !isHidden(entry.bytes);
}

std::optional<QString> AutostartEntry::registerItem() const
{
    if (UserFile::makeFolder(folder_)) {
        return QCoreApplication::translate("LoginItem", "Could not create the autostart folder %1.").arg(folder_);
    }
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Lumeva\n"
                              "Exec=%1\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(DesktopEntryValues::execArgument(program()));
    const std::optional<QString> error = UserFile::write(entryPath(), entry.toUtf8());
    if (!error) return std::nullopt;
    return QCoreApplication::translate("LoginItem", "Could not write the autostart entry (%1).").arg(*error);
}

std::optional<QString> AutostartEntry::unregisterItem() const
{
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove()) return std::nullopt;
    return QCoreApplication::translate("LoginItem", "Could not remove %1: %2").arg(entryPath(), entry.errorString());
}
