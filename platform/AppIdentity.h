#pragma once

#include <QString>
#include <QStringList>

// The one place that maps a Linux app's identity (its desktop entry id, its WM_CLASS class and
// instance) to the bundle identifier that the skin catalogue, the app tints, the notification
// sources and the tray's destination filter recognise, and back to the desktop ids to try for
// the app's name and icon.
namespace AppIdentity {

// Keys are tried in this order, ignoring case and a trailing ".desktop": the desktop id (a
// Flatpak id too), the class, the instance. A known app's bundle identifier is one of its names. An app the table does
// not know keeps its desktop id when it has one ("org.gnome.Terminal"), else its lower-cased class, else its
// lower-cased instance; with none of the three it has no identifier (empty).
QString bundleIdentifier(const QString& desktopId, const QString& wmClass, const QString& wmInstance);

// Whether `id`, from another program, may be used as a desktop id to look an installed entry up:
// only ASCII letters, digits, ".", "_" and "-", not starting with "." and without "..".
bool isPlainDesktopId(const QString& id);

// The desktop ids under which an app of the table installs its entry, most common first;
// empty for an identifier the table does not know.
QStringList desktopIdsFor(const QString& bundleIdentifier);

// A desktop id without its trailing ".desktop" (in any case), as the entries and the table name apps.
QString withoutDesktopSuffix(QString desktopId);

}  // namespace AppIdentity
