// A geocoding reply: a JSON object whose results are chosen among by region.
#include "FuzzInput.h"

#include "media/Geocoder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!document.isObject()) return 0;
    for (const QString& region : {QString(), QStringLiteral("Oregon"), QStringLiteral("US")}) {
        if (const auto coordinate = Geocoder::pick(document.object(), region)) {
            LUMEVA_FUZZ_CHECK(std::abs(coordinate->latitude) <= 90 && std::abs(coordinate->longitude) <= 180);
        }
    }
    return 0;
}
