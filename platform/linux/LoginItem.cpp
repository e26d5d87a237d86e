#include "platform/linux/LoginItem.h"

#include "platform/LocalFile.h"
#include "platform/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const char* const entryName = "lumeva.desktop";

// The program as one argument of an Exec line: quoted, with the characters that are special
// inside quotes escaped, then with the escapes every desktop-entry string value uses.
QString execArgument(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'%', QStringLiteral("%%"));

    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// No desktop entry is anywhere near this long.
constexpr qint64 maxEntryBytes = 1024 * 1024;

// Whether the entry's main group says Hidden=true, which desktops read as "deleted".
bool isHidden(const QByteArray& entry)
{
    bool inMainGroup = false;
    for (const QString& raw : QString::fromUtf8(entry).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0) continue;
        if (line.left(equals).trimmed() == QLatin1String("Hidden")) {
            return line.mid(equals + 1).trimmed() == QLatin1String("true");
        }
    }
    return false;
}

}  // namespace

LoginItem::LoginItem(QString autostartFolder, QString executable)
    : folder_(std::move(autostartFolder))
    , executable_(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable))
{
}

QString LoginItem::standardFolder()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path here.
    if (!LocalFile::isAbsolutePath(configHome)) configHome = QDir::homePath() + "/.config";
    return configHome + "/autostart";
}

QString LoginItem::entryPath() const { return QDir(folder_).filePath(entryName); }

bool LoginItem::isEnabled() const
{
    const UserFile::Reading entry = UserFile::read(entryPath(), maxEntryBytes);
    return entry.state == UserFile::Reading::State::read && !isHidden(entry.bytes);
}

std::optional<QString> LoginItem::registerItem() const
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
                              .arg(execArgument(executable_));
    const std::optional<QString> error = UserFile::write(entryPath(), entry.toUtf8());
    if (!error) return std::nullopt;
    return QCoreApplication::translate("LoginItem", "Could not write the autostart entry (%1).").arg(*error);
}

std::optional<QString> LoginItem::unregisterItem() const
{
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove()) return std::nullopt;
    return QCoreApplication::translate("LoginItem", "Could not remove %1: %2").arg(entryPath(), entry.errorString());
}
