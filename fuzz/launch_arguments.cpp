// A launch's command line, one argument per line, and the URL routing it leads to: the
// switches, the "lumeva:" URLs, and the stored onboarding step the launch is routed by.
#include "FuzzInput.h"

#include "app/LaunchArguments.h"
#include "app/LaunchExperience.h"

#include <QVariant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList arguments = fuzz::lines(data, size);
    const LaunchArguments parsed = LaunchArguments::parse(arguments);
    LUMEVA_FUZZ_CHECK(parsed.urls.size() <= arguments.size());
    for (const QString& url : parsed.urls) {
        const std::optional<QStringView> scheme = urlScheme(url);
        LUMEVA_FUZZ_CHECK(scheme && !scheme->isEmpty() && url.startsWith(*scheme));
        LaunchArguments::isAppURL(url);
    }
    for (const QString& argument : arguments) {
        if (const std::optional<long long> number = parseDecimalInteger(argument)) {
            bool ok = false;
            LUMEVA_FUZZ_CHECK(argument.toLongLong(&ok) == *number && ok);
        }
        const std::optional<QVariant> stored{QVariant(argument)};
        for (bool completed : {false, true}) {
            const LaunchExperience experience = routeLaunch(parsed.onboardingStep, parsed, completed, stored);
            if (parsed.onboardingStep) LUMEVA_FUZZ_CHECK(experience.kind == LaunchExperience::Kind::onboarding);
        }
    }
    return 0;
}
