// A forecast reply: a JSON object read into the current temperature and weather code.
#include "FuzzInput.h"

#include "media/WeatherForecast.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (document.isObject()) {
        if (const auto current = forecast::parse(document.object()))
            LUMEVA_FUZZ_CHECK(!forecast::symbolForCode(current->weatherCode).isEmpty());
    }
    return 0;
}
