#include "agents/AgentModelName.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

enum class Versioning {
    pairs,  // Claude: "opus-4-1-20250805", the version as major-minor pairs
    gpt5,   // Codex: "gpt-5.1-codex", "gpt-5-2025-08-07", the version in the family's name
    none,   // the label alone
};

struct Family {
    const char* key;
    const char* label;
    Versioning versioning;
};

}  // namespace

std::optional<QString> AgentModelName::pretty(const std::optional<QString>& raw)
{
    if (!raw) return std::nullopt;
    const QString model = raw->toLower();
    if (model.isEmpty()) return std::nullopt;

    static const Family families[] = {
        {"opus", "Opus", Versioning::pairs},   {"sonnet", "Sonnet", Versioning::pairs},
        {"haiku", "Haiku", Versioning::pairs}, {"fable", "Fable", Versioning::pairs},
        {"gpt-5", "GPT-5", Versioning::gpt5},  {"gpt5", "GPT-5", Versioning::gpt5},
        {"gpt", "GPT", Versioning::none},      {"o3", "o3", Versioning::none},
    };
    const auto family = std::find_if(std::begin(families), std::end(families),
                                     [&](const Family& entry) { return model.contains(QLatin1String(entry.key)); });
    if (family == std::end(families)) return model;

    const QString label = QString::fromLatin1(family->label);
    switch (family->versioning) {
    case Versioning::none: return label;
    case Versioning::gpt5: {
        // A minor version follows with a full stop; a date or other numbers after a hyphen are
        // no part of the version.
        static const QRegularExpression minor(QStringLiteral("gpt-?5\\.(\\d{1,2})(?!\\d)"));
        const QRegularExpressionMatch match = minor.match(model);
        return match.hasMatch() ? label + u'.' + match.captured(1) : label;
    }
    case Versioning::pairs: break;
    }
    static const QRegularExpression version(QStringLiteral("(\\d+)-(\\d+)"));
    const QRegularExpressionMatch match = version.match(model);
    if (!match.hasMatch()) return label;
    // "4-20250514" is version 4 released on a date; "4-5" is version 4.5.
    const QString minor = match.captured(2);
    if (minor.size() > 2) return label + u' ' + match.captured(1);
    return label + u' ' + match.captured(1) + u'.' + minor;
}
