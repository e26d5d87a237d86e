#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// An installed app's desktop entry, as far as the island uses it.
struct DesktopEntry {
    QString id;    // the desktop id without ".desktop": "firefox", "org.gnome.Terminal"
    QString name;  // the localised Name, plain text
    QString icon;  // Icon=: a theme icon name or an absolute file path; empty when none

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// The desktop entries installed for the user and the system, answered from an index that is
// read elsewhere: a lookup reads no file, and finds nothing until the first index is there.
// changed() tells when another index came, so that whoever looked something up asks again.
// Main thread.
class DesktopEntries : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopEntries() override = default;

    // The entry of a window's app: the one whose StartupWMClass equals the class, then the
    // instance (ignoring case), else the one whose file is named after the class or the instance
    // (as is, then lower-cased).
    virtual std::optional<DesktopEntry> forWindowClass(const QString& wmClass, const QString& wmInstance) = 0;

    // The entry with this desktop id; a trailing ".desktop" is optional. Ids come from other
    // programs too (a notification's hints, a window's class): one that is not a plain desktop id
    // (AppIdentity::isPlainDesktopId) names nothing, and no path is made of it.
    virtual std::optional<DesktopEntry> byId(const QString& desktopId) = 0;

    // The first entry whose localised Name equals `name`, ignoring case.
    virtual std::optional<DesktopEntry> byName(const QString& name) = 0;

    // Starts the app of the installed entry `desktopId` as the entry's Exec line says, as a list of
    // arguments (no shell), or by D-Bus activation when the entry asks for it; `uris` go where the
    // Exec line takes them (its %u or %U), each as one argument. Whether a launch started; false for
    // an invalid id or one that is not installed.
    virtual bool launch(const QString& desktopId, const QStringList& uris = {}) = 0;

    // Who a window's app is: its bundle identifier (AppIdentity, from the entry's id, the class and
    // the instance) and its name (the entry's localised Name, else the class, else the instance).
    struct WindowApp {
        QString bundleID;
        QString name;

        friend bool operator==(const WindowApp&, const WindowApp&) = default;
    };
    WindowApp identify(const QString& wmClass, const QString& wmInstance);

    // The entry of an app known by a bundle identifier or a desktop id, and by its name: the
    // identifier's desktop ids in the identity table (AppIdentity), then the identifier itself as a
    // desktop id, then the entry named `appName`.
    std::optional<DesktopEntry> forApp(const QString& bundleID, const QString& appName);

    // The app's entries, through GIO's index of the applications folders in XDG_DATA_HOME and
    // XDG_DATA_DIRS, read on a thread of its own at the first call and again whenever GIO sees
    // those folders change.
    static DesktopEntries& installed();

signals:
    // A newer index is there: lookups may answer otherwise than before.
    void changed();
};
