#include "app/LaunchArguments.h"

#include <limits>

namespace {

const QString onboardingStepSwitch = QStringLiteral("--onboarding-step");
const QString silentRelaunchSwitch = QStringLiteral("--silent-relaunch");
const QString showOnboardingSwitch = QStringLiteral("--show-onboarding");
const QString requestPermissionSwitch = QStringLiteral("--request-permission");
const QString versionSwitch = QStringLiteral("--version");
const QString helpSwitch = QStringLiteral("--help");
const QString shortHelpSwitch = QStringLiteral("-h");

// The switches Qt takes for itself (with one dash or two), those followed by a value first. It
// reads them when the application is made, after the app has read its own.
const QStringList qtSwitchesWithValue{"platform",
                                      "platformpluginpath",
                                      "platformtheme",
                                      "plugin",
                                      "qmljsdebugger",
                                      "qwindowgeometry",
                                      "qwindowicon",
                                      "qwindowtitle",
                                      "session",
                                      "display",
                                      "geometry",
                                      "title",
                                      "name",
                                      "visual",
                                      "style",
                                      "stylesheet",
                                      "im",
                                      "ncols",
                                      "cmap"};
const QStringList qtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The app's own switches, those followed by a value first.
const QStringList appSwitchesWithValue{onboardingStepSwitch, requestPermissionSwitch};
const QStringList appFlags{silentRelaunchSwitch, showOnboardingSwitch, versionSwitch, helpSwitch, shortHelpSwitch};

// The first argument that looks like a switch and is known to neither the app nor Qt. A
// switch's value is skipped; "--" ends the switches.
std::optional<QString> firstUnknownSwitch(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) return std::nullopt;
        if (!argument.startsWith(u'-') || argument == QLatin1String("-")) continue;
        if (appSwitchesWithValue.contains(argument)) {
            ++i;
            continue;
        }
        if (appFlags.contains(argument)) continue;
        // Qt's, as "-name", "--name", "-name=value" or "--name=value".
        QStringView name = QStringView(argument).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) name = name.first(equals);
        if (qtFlags.contains(name)) continue;
        if (qtSwitchesWithValue.contains(name)) {
            if (equals < 0) ++i;
            continue;
        }
        return argument;
    }
    return std::nullopt;
}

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
    parsed.printHelp = arguments.contains(helpSwitch) || arguments.contains(shortHelpSwitch);
    parsed.unknownSwitch = firstUnknownSwitch(arguments);
    if (const auto value = valueOf(arguments, requestPermissionSwitch)) {
        parsed.requestedPermission = PermissionsService::kindFromRaw(*value);
    }
    for (const QString& argument : arguments) {
        if (urlScheme(argument)) parsed.urls.append(argument);
    }
    return parsed;
}

QString LaunchArguments::help()
{
    return QStringLiteral(
        "Usage: lumeva [switch...] [lumeva:URL...]\n"
        "Starts the island, or hands the switches and links to the one already running.\n"
        "\n"
        "  --show-onboarding            opens the welcome window at its first step\n"
        "  --onboarding-step N          opens the welcome window at step N (0 to 4)\n"
        "  --request-permission NAME    asks for a permission shortly after the start: accessibility,\n"
        "                               calendar, microphone, fullDisk, screenRecording, contacts or\n"
        "                               automation\n"
        "  --silent-relaunch            the app's own restart: it only greets\n"
        "  --version                    prints the version and leaves\n"
        "  -h, --help                   prints this and leaves\n"
        "\n"
        "Qt's own switches (-platform NAME, -style NAME, ...) are passed on to Qt.\n");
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
