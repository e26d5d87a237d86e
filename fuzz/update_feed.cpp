// The update feed (or a push message): a JSON object read into the version on offer, and the
// version comparison that decides whether it is newer.
#include "FuzzInput.h"

#include "updates/UpdateService.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    const QUrl site(QStringLiteral("https://lumeva.example/app/"));
    if (document.isObject()) {
        if (const auto info = UpdateService::Info::fromFeed(document.object(), site)) {
            LUMEVA_FUZZ_CHECK(info->downloadURL.isValid() && info->changelogURL.isValid());
            LUMEVA_FUZZ_CHECK(info->downloadURL.scheme().startsWith(QLatin1String("http")));
            const QString current = QStringLiteral("1.4.2");
            LUMEVA_FUZZ_CHECK(!(UpdateService::isVersionNewer(info->version, current) &&
                                UpdateService::isVersionNewer(current, info->version)));
            LUMEVA_FUZZ_CHECK(!UpdateService::isVersionNewer(info->version, info->version));
        }
    }
    // Two versions as plain text, one per line.
    const QStringList versions = fuzz::lines(data, size);
    if (versions.size() >= 2) {
        LUMEVA_FUZZ_CHECK(!(UpdateService::isVersionNewer(versions.at(0), versions.at(1)) &&
                            UpdateService::isVersionNewer(versions.at(1), versions.at(0))));
    }
    return 0;
}
