#include "sensing/SystemTelemetryService.h"

SystemTelemetryService::SystemTelemetryService(Scheduler& scheduler, EventHandler onEvent, QObject* parent)
    : QObject(parent), onEvent(std::move(onEvent)), scheduler_(scheduler)
{
}

void SystemTelemetryService::start()
{
    running_ = true;
}

void SystemTelemetryService::stop()
{
    running_ = false;
}

void SystemTelemetryService::setAudio(const AudioSnapshot& audio)
{
    audio_ = audio;
    emit audioChanged(audio_);
}

void SystemTelemetryService::setBrightness(double brightness)
{
    brightness_ = brightness;
    emit brightnessChanged(brightness_);
}

void SystemTelemetryService::setBattery(const BatterySnapshot& battery)
{
    battery_ = battery;
    emit batteryChanged(battery_);
}
