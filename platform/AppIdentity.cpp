#include "platform/AppIdentity.h"

#include <QList>

#include <algorithm>

namespace {

// One app with a Linux build: its bundle identifier and the names it goes by on Linux. The
// names are desktop ids first (packages' own, then Flatpak's), then WM_CLASS values that differ
// from them; every name is a key for all three inputs.
struct KnownApp {
    QString bundleID;
    QStringList names;
};

const QList<KnownApp>& knownApps()
{
    static const QList<KnownApp> apps{
        {QStringLiteral("com.google.Chrome"),
         {QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"),
          QStringLiteral("com.google.Chrome")}},
        // Debian's build names its entry and its windows' class "chromium"; a custom profile
        // folder changes only the instance ("chromium (<folder>)").
        {QStringLiteral("org.chromium.Chromium"),
         {QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("org.chromium.Chromium")}},
        {QStringLiteral("com.brave.Browser"), {QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser")}},
        {QStringLiteral("com.microsoft.edgemac"),
         {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.Edge"),
          QStringLiteral("microsoft-edge-stable")}},
        {QStringLiteral("com.vivaldi.Vivaldi"),
         {QStringLiteral("vivaldi-stable"), QStringLiteral("com.vivaldi.Vivaldi")}},
        {QStringLiteral("org.mozilla.firefox"),
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")}},
        {QStringLiteral("com.operasoftware.Opera"), {QStringLiteral("opera"), QStringLiteral("com.opera.Opera")}},
        {QStringLiteral("com.google.antigravity"), {QStringLiteral("antigravity")}},
        {QStringLiteral("com.microsoft.VSCode"), {QStringLiteral("code"), QStringLiteral("com.visualstudio.code")}},
        {QStringLiteral("com.tinyspeck.slackmacgap"), {QStringLiteral("slack"), QStringLiteral("com.slack.Slack")}},
        {QStringLiteral("com.hnc.Discord"), {QStringLiteral("discord"), QStringLiteral("com.discordapp.Discord")}},
        {QStringLiteral("us.zoom.xos"), {QStringLiteral("zoom"), QStringLiteral("us.zoom.Zoom")}},
        // Messaging clients, known by their desktop ids and the app names they post notifications
        // under.
        {QStringLiteral("net.whatsapp.WhatsApp"),
         {QStringLiteral("com.rtosta.zapzap"), QStringLiteral("zapzap"), QStringLiteral("com.ktechpit.whatsie"),
          QStringLiteral("whatsie"), QStringLiteral("com.github.xeco23.wasistlos"), QStringLiteral("wasistlos")}},
        {QStringLiteral("com.apple.MobileSMS"), {QStringLiteral("sm.puri.chatty"), QStringLiteral("org.kde.spacebar")}},
        // Apps of the Linux desktop, known by their own reverse-DNS id (or plain name) as written
        // by their desktop entries, with Debian's entry names and the classes their windows set.
        {QStringLiteral("org.gnome.Terminal"),
         {QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server")}},
        {QStringLiteral("org.kde.konsole"), {QStringLiteral("konsole")}},
        {QStringLiteral("kitty"), {QStringLiteral("kitty")}},
        {QStringLiteral("Alacritty"), {QStringLiteral("Alacritty"), QStringLiteral("org.alacritty.Alacritty")}},
        {QStringLiteral("xterm"),
         {QStringLiteral("debian-xterm"), QStringLiteral("debian-uxterm"), QStringLiteral("uxterm")}},
        {QStringLiteral("org.gimp.GIMP"), {QStringLiteral("gimp"), QStringLiteral("gimp-2.10")}},
        {QStringLiteral("org.inkscape.Inkscape"), {QStringLiteral("inkscape")}},
        {QStringLiteral("org.kde.krita"), {QStringLiteral("krita")}},
        {QStringLiteral("org.mozilla.Thunderbird"),
         {QStringLiteral("thunderbird"), QStringLiteral("net.thunderbird.Thunderbird")}},
        {QStringLiteral("org.gnome.Evolution"), {QStringLiteral("evolution")}},
        {QStringLiteral("org.libreoffice.LibreOffice"),
         {QStringLiteral("libreoffice-startcenter"), QStringLiteral("libreoffice-writer"),
          QStringLiteral("libreoffice-calc"), QStringLiteral("libreoffice-impress"), QStringLiteral("libreoffice-draw"),
          QStringLiteral("libreoffice-math"), QStringLiteral("libreoffice-base"), QStringLiteral("libreoffice"),
          QStringLiteral("soffice")}},
    };
    return apps;
}

// A desktop id or class as the table compares it (ignoring case): trimmed, without a trailing
// ".desktop".
QString withoutSuffix(const QString& name) { return AppIdentity::withoutDesktopSuffix(name.trimmed()); }

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const KnownApp* knownApp(const QString& name)
{
    const QString key = withoutSuffix(name);
    if (key.isEmpty()) return nullptr;
    for (const KnownApp& app : knownApps()) {
        // The bundle identifier itself is a name too: a desktop id may carry it.
        if (sameName(app.bundleID, key)) return &app;
        for (const QString& known : app.names) {
            if (sameName(known, key)) return &app;
        }
    }
    return nullptr;
}

}  // namespace

QString AppIdentity::bundleIdentifier(const QString& desktopId, const QString& wmClass, const QString& wmInstance)
{
    for (const QString* name : {&desktopId, &wmClass, &wmInstance}) {
        if (const KnownApp* app = knownApp(*name)) return app->bundleID;
    }
    if (const QString ownId = withoutSuffix(desktopId); !ownId.isEmpty()) return ownId;
    const QString byClass = wmClass.trimmed().toLower();
    return byClass.isEmpty() ? wmInstance.trimmed().toLower() : byClass;
}

QString AppIdentity::knownBundleIdentifier(const QString& name)
{
    const KnownApp* app = knownApp(name);
    return app ? app->bundleID : QString();
}

bool AppIdentity::isPlainDesktopId(const QString& id)
{
    if (id.isEmpty() || id.startsWith(u'.') || id.contains(QLatin1String(".."))) return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-');
    });
}

QStringList AppIdentity::desktopIdsFor(const QString& bundleIdentifier)
{
    for (const KnownApp& app : knownApps()) {
        if (sameName(app.bundleID, bundleIdentifier)) return app.names;
    }
    return {};
}

QString AppIdentity::withoutDesktopSuffix(QString desktopId)
{
    if (desktopId.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) desktopId.chop(8);
    return desktopId;
}
