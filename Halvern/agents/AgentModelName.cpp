#include "agents/AgentModelName.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <utility>

std::optional<QString> AgentModelName::pretty(const std::optional<QString>& raw)
{
    if (!raw) return std::nullopt;
    const QString model = raw->toLower();
    if (model.isEmpty()) return std::nullopt;

    static const std::pair<const char*, const char*> families[] = {
        {"opus", "Opus"},   {"sonnet", "Sonnet"}, {"haiku", "Haiku"}, {"fable", "Fable"},
        {"gpt-5", "GPT-5"}, {"gpt5", "GPT-5"},    {"gpt", "GPT"},     {"o3", "o3"},
    };
    const auto family = std::find_if(std::begin(families), std::end(families),
                                     [&](const auto& entry) { return model.contains(QLatin1String(entry.first)); });
    if (family == std::end(families)) return model;

    const QString label = QString::fromLatin1(family->second);
    static const QRegularExpression version(QStringLiteral("(\\d+)-(\\d+)"));
    const QRegularExpressionMatch match = version.match(model);
    if (!match.hasMatch()) return label;
    // "4-20250514" is version 4 released on a date; "4-5" is version 4.5.
    const QString minor = match.captured(2);
    if (minor.size() > 2) return label + u' ' + match.captured(1);
    return label + u' ' + match.captured(1) + u'.' + minor;
}
