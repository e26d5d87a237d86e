#include "media/WeatherService.h"
#include "foundation/Publish.h"

WeatherService::WeatherService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void WeatherService::start() { running_ = true; }

void WeatherService::stop() { running_ = false; }

void WeatherService::setTemperatureC(std::optional<int> temperature)
{
    publish(this, temperatureC_, temperature, &WeatherService::temperatureCChanged);
}

void WeatherService::setSymbol(const QString& symbol)
{
    publish(this, symbol_, symbol, &WeatherService::symbolChanged);
}
