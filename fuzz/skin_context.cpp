// The skin catalogue's reading of outside text: a window title turned into the context line
// under an app's name, and a model identifier from an agent log turned into a short label.
// Lines: the title, the app's name, the bundle identifier; the first byte picks the kind.
#include "FuzzInput.h"

#include "skins/SkinCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines = fuzz::lines(data, size);
    const QString title = lines.value(0);
    const QString appName = lines.value(1);
    const QString bundleID = lines.value(2);
    const auto kind = static_cast<SkinKind>(size > 0 ? data[0] % 5 : 0);

    if (const std::optional<QString> context = SkinCatalog::context(title, kind, appName)) {
        LUMEVA_FUZZ_CHECK(!context->isEmpty());
        LUMEVA_FUZZ_CHECK(*context != appName || kind == SkinKind::browser);
        LUMEVA_FUZZ_CHECK(context->size() <= title.size());
    }
    SkinCatalog::context(std::nullopt, kind, appName);
    const SkinDefinition definition = SkinCatalog::definition(bundleID, appName);
    LUMEVA_FUZZ_CHECK(!definition.glyph.isEmpty());
    if (const auto row = SkinCatalog::listing(bundleID)) LUMEVA_FUZZ_CHECK(row->kind == definition.kind);
    if (const std::optional<QString> model = SkinCatalog::prettyModel(title)) LUMEVA_FUZZ_CHECK(!model->isEmpty());
    return 0;
}
