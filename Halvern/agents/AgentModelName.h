#pragma once

#include <QString>

#include <optional>

namespace AgentModelName {

// A short label for a model identifier from an agent log, its family and version: "Opus 4.1",
// "Sonnet 4", "GPT-5.1"... A Claude model's version is the first "major-minor" pair of the
// identifier; a minor part of more than two digits is a date stamp, not a version, and leaves the
// major number alone. A GPT-5 model keeps its minor version ("5.1"), never a date stamp nor its
// variant ("-codex").
std::optional<QString> pretty(const std::optional<QString>& raw);

}  // namespace AgentModelName
