#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <cstdint>
#include <optional>

// Keeps IslandTheme's accent in step with the desktop's accent colour, as the XDG desktop
// portal exposes it (the "accent-color" of the "org.freedesktop.appearance" settings): read
// on refresh(), and taken from the portal's SettingChanged signal whenever the user picks
// another one. Without a portal, or when the desktop sets no accent, the accent is the brand
// colour. A change repaints the application's windows.
class DesktopAccentWatcher final : public QObject {
    Q_OBJECT
public:
    explicit DesktopAccentWatcher(QDBusConnection bus, QObject* parent = nullptr);

    // Asks the portal for the accent colour; the answer arrives later, never blocking.
    void refresh();

signals:
    // IslandTheme::accent() has taken a new value.
    void accentChanged(const QColor& accent);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method, std::uint64_t generation);
    void apply(const std::optional<QColor>& desktopAccent);

    QDBusConnection bus_;
    // Bumped by every read and every pushed value, so that a late answer to an older read
    // never overrides what the portal said since.
    std::uint64_t generation_ = 0;
};

// The portal's colour: red, green and blue from 0 to 1. Anything outside that range means
// the desktop sets no accent.
std::optional<QColor> portalAccentColor(double red, double green, double blue);
// The same from a setting's value as it comes over D-Bus: a "(ddd)" structure, possibly
// wrapped in variants.
std::optional<QColor> portalAccentColor(const QVariant& value);
