#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The pages of the settings window, in sidebar order. A page's raw value (its case name, such
// as "lockScreen") is also how other parts of the app and other processes name it when they
// ask the settings window to open.
enum class SettingsPage {
    general,
    permissions,
    systemHUD,
    nowPlaying,
    calendar,
    messages,
    tray,
    transcribe,
    apps,
    lockScreen,
    about,
};

// Every page, in sidebar order: general first, about last.
const std::array<SettingsPage, 11>& allSettingsPages();

QString rawValue(SettingsPage page);
// Exactly one of the eleven raw values, case-sensitive; none for any other text.
std::optional<SettingsPage> settingsPageFromRaw(QStringView raw);
// A page from any name a sender may use: a raw value or one of the older names ("sound" and
// "display" are the system HUD page, "focusTimer" the calendar, "downloads" the tray...).
// This is the only way a received page name becomes a page.
std::optional<SettingsPage> settingsPageFromName(QStringView name);

// What the window shows of a page outside its own content.
QString title(SettingsPage page);
QString subtitle(SettingsPage page);
// The symbol name of the page's tile.
QString symbol(SettingsPage page);
QColor tileColor(SettingsPage page);
// The lower-case words the sidebar search matches besides the title.
QString searchKeywords(SettingsPage page);
