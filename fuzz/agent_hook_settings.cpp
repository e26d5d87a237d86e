// Claude Code's settings file as the permission hook edits it: whatever it holds, adding the
// hook leaves exactly one entry of ours and removing it leaves none, with the rest kept.
#include "FuzzInput.h"

#include "agents/AgentPermissionService.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!document.isObject()) return 0;
    const QJsonObject settings = document.object();
    const QString script = QStringLiteral("/home/o'neil/.config/lumeva/claude-permission-hook.sh");
    const QJsonObject installed = AgentPermissionService::withHook(settings, script);
    LUMEVA_FUZZ_CHECK(AgentPermissionService::hasHook(installed));
    LUMEVA_FUZZ_CHECK(AgentPermissionService::withHook(installed, script) == installed);
    const QJsonObject removed = AgentPermissionService::withoutHook(installed);
    LUMEVA_FUZZ_CHECK(!AgentPermissionService::hasHook(removed));
    for (const QString& key : settings.keys()) {
        if (key != QLatin1String("hooks")) LUMEVA_FUZZ_CHECK(removed.value(key) == settings.value(key));
    }
    return 0;
}
