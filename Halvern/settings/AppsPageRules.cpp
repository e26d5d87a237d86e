#include "settings/AppsPageRules.h"

#include "foundation/AppSettings.h"
#include "platform/AppIdentity.h"

#include <QCollator>

#include <algorithm>

using SkinCatalog::SkinListing;

QList<SkinListing> sortedSkinListings(QList<SkinListing> listings)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Agents first; other kinds (the catalogue lists only browsers besides) keep to their own
    // groups in the kinds' order, so the order stays a strict one whatever the catalogue holds.
    const auto group = [](SkinDefinition::Kind kind) {
        return kind == SkinDefinition::Kind::agent ? -1 : static_cast<int>(kind);
    };
    std::stable_sort(listings.begin(), listings.end(), [&](const SkinListing& a, const SkinListing& b) {
        if (a.kind != b.kind) return group(a.kind) < group(b.kind);
        return collator.compare(a.name, b.name) < 0;
    });
    return listings;
}

QList<SkinListing> listingsOfThisSystem(const QList<SkinListing>& listings)
{
    QList<SkinListing> here;
    for (const SkinListing& listing : listings) {
        if (listing.kind == SkinDefinition::Kind::agent || !AppIdentity::desktopIdsFor(listing.bundleID).isEmpty())
            here.append(listing);
    }
    return here;
}

QList<SkinListing> telemetryAgents(const QList<SkinListing>& listings)
{
    QList<SkinListing> agents;
    for (const SkinListing& listing : listings) {
        if (listing.agentSource == AgentSource::claude || listing.agentSource == AgentSource::codex)
            agents.append(listing);
    }
    return agents;
}

bool isSkinAllowed(const QStringList& suppressed, const SkinListing& app) { return !suppressed.contains(app.bundleID); }

void setSkinAllowed(AppSettings& settings, const SkinListing& app, bool allowed)
{
    settings.setSkinSuppressed(!allowed, app.bundleID);
    for (const QString& alias : app.aliases) settings.setSkinSuppressed(!allowed, alias);
}

bool agentStays(const QStringList& suppressed, const SkinListing& agent)
{
    return !suppressed.contains(agent.bundleID);
}

QStringList agentStayListWith(QStringList suppressed, const SkinListing& agent, bool stays)
{
    suppressed.removeIf([&](const QString& id) { return id == agent.bundleID || agent.aliases.contains(id); });
    if (!stays) suppressed.append(agent.bundleID);
    return suppressed;
}

QString agentMetric(const QMap<QString, QString>& metrics, const SkinListing& agent)
{
    return metrics.value(agent.bundleID, QStringLiteral("tokens"));
}

QString skinKindPill(SkinDefinition::Kind kind)
{
    return kind == SkinDefinition::Kind::agent ? QStringLiteral("agent") : QStringLiteral("browser");
}
