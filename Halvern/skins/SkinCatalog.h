#pragma once

#include "agents/AgentSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class MeetingApp { zoom, teams };

// The skin an app gets.
struct SkinDefinition {
    // Code relies on the order: browser and agent skins are the first two.
    enum class Kind { browser, agent, generic, canvas, meeting };

    Kind kind = Kind::generic;
    QString glyph;                           // symbol shown for the app
    std::optional<MeetingApp> meetingApp;    // meeting kind only
    std::optional<AgentSource> agentSource;  // agent kind only

    friend bool operator==(const SkinDefinition&, const SkinDefinition&) = default;
};

using SkinKind = SkinDefinition::Kind;

// The one place that decides an app's skin from its bundle identifier.
namespace SkinCatalog {

// One app with a dedicated skin.
struct SkinListing {
    QString bundleID;  // also the row's identity
    QString name;
    SkinDefinition::Kind kind = SkinDefinition::Kind::browser;
    QString glyph;
    std::optional<AgentSource> agentSource;
    QStringList aliases;  // further bundle identifiers of the same app

    friend bool operator==(const SkinListing&, const SkinListing&) = default;
};

// The 11 browsers and 3 coding agents, in lookup order.
const QList<SkinListing>& allSkinnable();

// The row whose bundle identifier or alias is exactly `bundleID`.
std::optional<SkinListing> listing(const QString& bundleID);

// The skin of an app; `name` is accepted for the callers' convenience and never changes it.
SkinDefinition definition(const QString& bundleID, const QString& name);

// The context line under the app name, from its window title: none for no title, an empty one
// or one equal to the app name; for a browser the title without its trailing browser name.
std::optional<QString> context(const std::optional<QString>& title, SkinDefinition::Kind kind, const QString& appName);

// A short label for a model identifier from an agent log: "Opus 4.1", "GPT-5"...
std::optional<QString> prettyModel(const std::optional<QString>& raw);

}  // namespace SkinCatalog
