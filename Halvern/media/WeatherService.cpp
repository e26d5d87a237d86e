#include "media/WeatherService.h"

WeatherService::WeatherService(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

void WeatherService::start()
{
    running_ = true;
}

void WeatherService::stop()
{
    running_ = false;
}

void WeatherService::setTemperatureC(std::optional<int> temperature)
{
    temperatureC_ = temperature;
    emit temperatureCChanged(temperatureC_);
}

void WeatherService::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    emit symbolChanged(symbol_);
}
