#include "sensing/SystemTelemetryService.h"
#include "foundation/Publish.h"

SystemTelemetryService::SystemTelemetryService(Scheduler& scheduler, EventHandler onEvent, QObject* parent)
    : QObject(parent)
    , onEvent(std::move(onEvent))
    , scheduler_(scheduler)
{
}

void SystemTelemetryService::start() { running_ = true; }

void SystemTelemetryService::stop() { running_ = false; }

void SystemTelemetryService::setAudio(const AudioSnapshot& audio)
{
    publish(this, audio_, audio, &SystemTelemetryService::audioChanged);
}

void SystemTelemetryService::setBrightness(double brightness)
{
    publish(this, brightness_, brightness, &SystemTelemetryService::brightnessChanged);
}

void SystemTelemetryService::setBattery(const BatterySnapshot& battery)
{
    publish(this, battery_, battery, &SystemTelemetryService::batteryChanged);
}
