#pragma once

#include "skins/SkinCatalog.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class AppSettings;

// The apps of the Apps page: coding agents first, then browsers, each group by name in the
// user's language, ignoring case; equal names keep their catalogue order.
QList<SkinCatalog::SkinListing> sortedSkinListings(QList<SkinCatalog::SkinListing> listings);
// The apps that can run on this system: every agent, and the browsers with a Linux build (those
// the app identity table names); Safari, Arc and the like are left out.
QList<SkinCatalog::SkinListing> listingsOfThisSystem(const QList<SkinCatalog::SkinListing>& listings);
// The agents whose telemetry the island shows (Claude and Codex), in the order given.
QList<SkinCatalog::SkinListing> telemetryAgents(const QList<SkinCatalog::SkinListing>& listings);

// An app's skin is allowed while its own identifier is not suppressed (aliases not consulted).
bool isSkinAllowed(const QStringList& suppressed, const SkinCatalog::SkinListing& app);
// Allows or suppresses the app under its identifier and every alias.
void setSkinAllowed(AppSettings& settings, const SkinCatalog::SkinListing& app, bool allowed);

// An agent stays in the island after its app leaves the front unless it is listed.
bool agentStays(const QStringList& suppressed, const SkinCatalog::SkinListing& agent);
// The list after the agent's stay switch is set: every copy of its identifier and aliases
// removed, the identifier appended once when it must not stay.
QStringList agentStayListWith(QStringList suppressed, const SkinCatalog::SkinListing& agent, bool stays);

// The compact metric of an agent: its own entry, "tokens" without one.
QString agentMetric(const QMap<QString, QString>& metrics, const SkinCatalog::SkinListing& agent);

// The pill beside an app's name: "agent" or "browser".
QString skinKindPill(SkinDefinition::Kind kind);
