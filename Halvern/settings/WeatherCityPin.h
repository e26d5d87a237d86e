#pragma once

#include "media/CityDirectory.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class AppSettings;
class Geocoder;

// Where the lock screen's weather is read: a city pinned from the directory, or this computer's
// own location. It outlives the page that asks, since a city's lookup may still be under way
// when the page goes; every choice is numbered, and only the newest one writes the settings, so
// an answer that arrives late never overrides a city picked (or unpinned) after it.
class WeatherCityPin final : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        pinned,      // found, written, weather asked for
        notFound,    // the service had no answer; nothing written
        superseded,  // a newer choice came first; nothing written
    };
    using Done = std::function<void(Outcome)>;

    WeatherCityPin(AppSettings& settings, Geocoder& geocoder, std::function<void()> refreshWeather,
                   QObject* parent = nullptr);

    // Looks the city up; when found (and still the newest choice), writes the coordinates, then
    // the name without its region, then asks for the weather. `done` is called once, later,
    // while `context` lives.
    void pin(const CityDirectory::City& city, QObject* context, Done done);
    // Clears the name, then the coordinates, and asks for the weather; a lookup under way loses.
    void followThisComputer();

    bool isPinned() const;

private:
    AppSettings& settings_;
    Geocoder& geocoder_;
    std::function<void()> refreshWeather_;
    std::uint64_t latestChoice_ = 0;
};
