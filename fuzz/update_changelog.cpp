// The changelog: a JSON object whose "releases" array becomes the About page's entries.
#include "FuzzInput.h"

#include "updates/UpdateService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!document.isObject()) return 0;
    const auto releases = UpdateService::releasesFromChangelog(document.object());
    if (!releases) return 0;
    const QJsonValue entries = document.object().value(QLatin1String("releases"));
    LUMEVA_FUZZ_CHECK(entries.isArray());
    LUMEVA_FUZZ_CHECK(releases->size() <= entries.toArray().size());
    for (const UpdateService::Release& release : *releases) LUMEVA_FUZZ_CHECK(!release.version.isNull());
    return 0;
}
