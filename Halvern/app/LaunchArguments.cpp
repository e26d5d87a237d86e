#include "app/LaunchArguments.h"

#include <limits>

namespace {

const QString onboardingStepSwitch = QStringLiteral("--onboarding-step");
const QString silentRelaunchSwitch = QStringLiteral("--silent-relaunch");
const QString showOnboardingSwitch = QStringLiteral("--show-onboarding");
const QString requestPermissionSwitch = QStringLiteral("--request-permission");
const QString versionSwitch = QStringLiteral("--version");

// The argument after the first occurrence of `name`; none when the switch is absent or last.
std::optional<QString> valueOf(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

bool isASCIILetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isASCIIDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

LaunchArguments LaunchArguments::parse(const QStringList& arguments)
{
    LaunchArguments parsed;
    if (const auto value = valueOf(arguments, onboardingStepSwitch)) {
        if (const auto raw = parseDecimalInteger(*value)) parsed.onboardingStep = onboardingStepFromRaw(*raw);
    }
    parsed.silentRelaunch = arguments.contains(silentRelaunchSwitch);
    parsed.showOnboarding = arguments.contains(showOnboardingSwitch);
    parsed.printVersion = arguments.contains(versionSwitch);
    if (const auto value = valueOf(arguments, requestPermissionSwitch)) {
        parsed.requestedPermission = PermissionsService::kindFromRaw(*value);
    }
    for (const QString& argument : arguments) {
        if (urlScheme(argument)) parsed.urls.append(argument);
    }
    return parsed;
}

bool LaunchArguments::isAppURL(QStringView url) { return urlScheme(url) == QStringView(u"lumeva"); }

std::optional<long long> parseDecimalInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return std::nullopt;
    constexpr long long limit = std::numeric_limits<long long>::max();
    long long magnitude = 0;
    for (QChar c : text) {
        if (!isASCIIDigit(c)) return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

std::optional<QStringView> urlScheme(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || !isASCIILetter(text.front())) return std::nullopt;
    const QStringView scheme = text.first(colon);
    for (QChar c : scheme) {
        if (!isASCIILetter(c) && !isASCIIDigit(c) && c != u'+' && c != u'-' && c != u'.') return std::nullopt;
    }
    return scheme;
}
