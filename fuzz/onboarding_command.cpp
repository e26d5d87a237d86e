// A step command another process sends the welcome window over D-Bus: only "finish" or a
// decimal number that names a step is a command.
#include "FuzzInput.h"

#include "app/AppBus.h"

#include <QVariantList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    const std::optional<OnboardingCommand> command = parseOnboardingCommand(text);
    LUMEVA_FUZZ_CHECK(AppBus::onboardingCommand({text}) == command);
    if (!command) return 0;
    if (command->kind == OnboardingCommand::Kind::finish) {
        LUMEVA_FUZZ_CHECK(text == QStringLiteral("finish"));
    } else {
        bool ok = false;
        const long long raw = text.toLongLong(&ok);
        LUMEVA_FUZZ_CHECK(ok && raw == rawValue(command->step));
        LUMEVA_FUZZ_CHECK(text.trimmed() == text);
    }
    return 0;
}
