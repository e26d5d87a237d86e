#include "settings/SettingsPage.h"

#include <algorithm>

namespace {

struct PageRow {
    SettingsPage page;
    const char16_t* raw;
    const char* title;
    const char* subtitle;
    const char* symbol;
    double red, green, blue;
    const char* keywords;
};

// clang-format off
constexpr std::array<PageRow, 11> kPages{{
    {SettingsPage::general, u"general", "General", "How Lumeva starts, looks and feels.", "gearshape.fill",
     0.62, 0.62, 0.65,
     "launch login startup spaces fullscreen floating island outline wallpaper animation speed smooth fast instant "
     "haptic feedback hover sound effects"},
    {SettingsPage::permissions, u"permissions", "Permissions",
     "What desktop access each feature needs, and whether it's granted.", "hand.raised.fill",
     0.04, 0.52, 1.0,
     "permissions setup access accessibility calendar microphone full disk screen recording privacy grant allow"},
    {SettingsPage::systemHUD, u"systemHUD", "System HUD", "Volume, brightness, battery and device chips in the notch.",
     "slider.horizontal.3",
     0.55, 0.56, 0.62,
     "hud volume brightness sound display battery connectivity airpods bluetooth headphones devices duration caps "
     "lock focus do not disturb privacy camera microphone alerts percentage replace macos keys"},
    {SettingsPage::nowPlaying, u"nowPlaying", "Now Playing", "Music and media in the notch.", "play.fill",
     1.0, 0.22, 0.37,
     "music media now playing artwork spotify idle ambient agent"},
    {SettingsPage::calendar, u"calendar", "Calendar & Focus",
     "Your next meeting with a Join button, and the focus timer.", "calendar",
     1.0, 0.28, 0.24,
     "calendar events meetings join focus timer pomodoro session"},
    {SettingsPage::messages, u"messages", "Messages & Calls",
     "Message notifications with quick reply, and call controls for Zoom and Meet.", "bubble.left.fill",
     0.04, 0.52, 1.0,
     "messages notifications reply imessage whatsapp slack telegram mail banners full disk meeting controls zoom "
     "meet call mute leave"},
    {SettingsPage::tray, u"tray", "Tray & Sharing",
     "Copied things, screenshots and downloads \u2014 kept in the notch, shareable anywhere.", "tray.fill",
     0.22, 0.8, 0.86,
     "tray clipboard copy paste screenshots recordings files downloads browser drive share link google upload cloud "
     "airdrop shortcut"},
    {SettingsPage::transcribe, u"transcribe", "Transcribe", "On-device dictation from the notch.", "mic.fill",
     1.0, 0.62, 0.04,
     "transcribe microphone dictation voice speech type shortcut"},
    {SettingsPage::apps, u"apps", "Apps & AI",
     "App-aware chips: browser tabs, and AI agents like Claude and Codex.", "sparkles",
     0.28, 0.86, 0.68,
     "skins apps browser safari chrome tabs agent claude codex antigravity ai tokens context limits"},
    {SettingsPage::lockScreen, u"lockScreen", "Lock Screen", "What the notch shows while your computer is locked.",
     "lock.fill",
     0.17, 0.17, 0.2,
     "lock screen weather city location temperature"},
    {SettingsPage::about, u"about", "About", "Version, updates and support.", "info",
     0.62, 0.62, 0.65,
     "about version update changelog reset support"},
}};
// clang-format on

// Names older senders still use for today's pages.
struct OlderName {
    const char16_t* name;
    SettingsPage page;
};

constexpr std::array<OlderName, 9> kOlderNames{{
    {u"battery", SettingsPage::systemHUD},
    {u"connectivity", SettingsPage::systemHUD},
    {u"display", SettingsPage::systemHUD},
    {u"sound", SettingsPage::systemHUD},
    {u"focusTimer", SettingsPage::calendar},
    {u"fileTray", SettingsPage::tray},
    {u"downloads", SettingsPage::tray},
    {u"sharing", SettingsPage::tray},
    {u"skins", SettingsPage::apps},
}};

constexpr bool rowsFollowCaseOrder()
{
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        if (static_cast<std::size_t>(kPages[i].page) != i) return false;
    }
    return true;
}
static_assert(rowsFollowCaseOrder(), "one row per page, in the order of the cases");

const PageRow& row(SettingsPage page) { return kPages[static_cast<std::size_t>(page)]; }

}  // namespace

const std::array<SettingsPage, 11>& allSettingsPages()
{
    static const std::array<SettingsPage, 11> pages = [] {
        std::array<SettingsPage, 11> all{};
        std::transform(kPages.begin(), kPages.end(), all.begin(), [](const PageRow& r) { return r.page; });
        return all;
    }();
    return pages;
}

QString rawValue(SettingsPage page) { return QString::fromUtf16(row(page).raw); }

std::optional<SettingsPage> settingsPageFromRaw(QStringView raw)
{
    for (const PageRow& r : kPages) {
        if (raw == QStringView(r.raw)) return r.page;
    }
    return std::nullopt;
}

std::optional<SettingsPage> settingsPageFromName(QStringView name)
{
    for (const OlderName& older : kOlderNames) {
        if (name == QStringView(older.name)) return older.page;
    }
    return settingsPageFromRaw(name);
}

QString title(SettingsPage page) { return QString::fromUtf8(row(page).title); }
QString subtitle(SettingsPage page) { return QString::fromUtf8(row(page).subtitle); }
QString symbol(SettingsPage page) { return QString::fromUtf8(row(page).symbol); }
QColor tileColor(SettingsPage page) { return QColor::fromRgbF(row(page).red, row(page).green, row(page).blue); }
QString searchKeywords(SettingsPage page) { return QString::fromUtf8(row(page).keywords); }
