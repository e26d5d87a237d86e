#include "skins/SkinCatalog.h"

#include "agents/AgentModelName.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

using Kind = SkinDefinition::Kind;

SkinCatalog::SkinListing browser(const char* bundleID, const char* name)
{
    return {QString::fromLatin1(bundleID), QString::fromLatin1(name), Kind::browser, QStringLiteral("globe"), {}, {}};
}

SkinCatalog::SkinListing agent(const char* bundleID, const char* name, const char* glyph, AgentSource source,
                               QStringList aliases = {})
{
    return {QString::fromLatin1(bundleID),
            QString::fromLatin1(name),
            Kind::agent,
            QString::fromLatin1(glyph),
            source,
            std::move(aliases)};
}

}  // namespace

const QList<SkinCatalog::SkinListing>& SkinCatalog::allSkinnable()
{
    static const QList<SkinListing> rows{
        browser("com.apple.Safari", "Safari"),
        browser("com.apple.SafariTechnologyPreview", "Safari Technology Preview"),
        browser("com.google.Chrome", "Chrome"),
        browser("com.google.Chrome.canary", "Chrome Canary"),
        browser("org.chromium.Chromium", "Chromium"),
        browser("com.brave.Browser", "Brave"),
        browser("ai.perplexity.comet", "Comet"),
        browser("company.thebrowser.Browser", "Arc"),
        browser("com.microsoft.edgemac", "Edge"),
        browser("com.vivaldi.Vivaldi", "Vivaldi"),
        browser("org.mozilla.firefox", "Firefox"),
        browser("com.operasoftware.Opera", "Opera"),
        agent("com.anthropic.claudefordesktop", "Claude", "sparkle", AgentSource::claude),
        agent("com.openai.codex", "Codex", "chevron.left.forwardslash.chevron.right", AgentSource::codex),
        agent("com.google.antigravity", "Antigravity", "sparkles", AgentSource::antigravity,
              {QStringLiteral("com.google.antigravity-ide")}),
    };
    return rows;
}

std::optional<SkinCatalog::SkinListing> SkinCatalog::listing(const QString& bundleID)
{
    for (const SkinListing& row : allSkinnable()) {
        if (row.bundleID == bundleID || row.aliases.contains(bundleID)) return row;
    }
    return std::nullopt;
}

SkinDefinition SkinCatalog::definition(const QString& bundleID, const QString& /*name*/)
{
    if (const std::optional<SkinListing> row = listing(bundleID)) {
        return {row->kind, row->glyph, std::nullopt, row->agentSource};
    }
    if (bundleID == QLatin1String("us.zoom.xos")) {
        return {Kind::meeting, QStringLiteral("video.fill"), MeetingApp::zoom, std::nullopt};
    }
    if (bundleID == QLatin1String("com.microsoft.teams2") || bundleID == QLatin1String("com.microsoft.teams")) {
        return {Kind::meeting, QStringLiteral("video.fill"), MeetingApp::teams, std::nullopt};
    }
    if (bundleID == QLatin1String("com.figma.Desktop") || bundleID == QLatin1String("com.figma.DesktopBeta")) {
        return {Kind::canvas, QStringLiteral("paintbrush.pointed.fill"), std::nullopt, std::nullopt};
    }
    return {Kind::generic, QStringLiteral("app.dashed"), std::nullopt, std::nullopt};
}

std::optional<QString> SkinCatalog::context(const std::optional<QString>& title, SkinDefinition::Kind kind,
                                            const QString& appName)
{
    if (!title) return std::nullopt;
    const QString trimmed = title->trimmed();
    if (trimmed.isEmpty() || trimmed == appName) return std::nullopt;
    if (kind != Kind::browser) return trimmed;
    for (const QString& separator : {QStringLiteral(" \u2014 "), QStringLiteral(" - ")}) {
        QStringList parts = trimmed.split(separator);
        if (parts.size() < 2) continue;
        parts.removeLast();  // the browser's own name
        return parts.join(separator);
    }
    return trimmed;
}

std::optional<QString> SkinCatalog::prettyModel(const std::optional<QString>& raw)
{
    return AgentModelName::pretty(raw);
}
