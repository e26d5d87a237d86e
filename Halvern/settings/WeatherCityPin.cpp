#include "settings/WeatherCityPin.h"

#include "foundation/AppSettings.h"
#include "media/Geocoder.h"

WeatherCityPin::WeatherCityPin(AppSettings& settings, Geocoder& geocoder, std::function<void()> refreshWeather,
                               QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , geocoder_(geocoder)
    , refreshWeather_(std::move(refreshWeather))
{
}

bool WeatherCityPin::isPinned() const { return !settings_.weatherCityName().isEmpty(); }

void WeatherCityPin::pin(const CityDirectory::City& city, QObject* context, Done done)
{
    const std::uint64_t choice = ++latestChoice_;
    QPointer<QObject> asker(context);
    QPointer<WeatherCityPin> self(this);
    geocoder_.geocode(city, [self, asker, choice, name = city.name, done = std::move(done)](auto coordinate) {
        Outcome outcome = Outcome::superseded;
        if (self && choice == self->latestChoice_) {
            if (coordinate) {
                // The coordinates go first: whenever a name is stored, they are that city's.
                self->settings_.setWeatherLatitude(coordinate->latitude);
                self->settings_.setWeatherLongitude(coordinate->longitude);
                self->settings_.setWeatherCityName(name);
                if (self->refreshWeather_) self->refreshWeather_();
                outcome = Outcome::pinned;
            } else {
                outcome = Outcome::notFound;
            }
        }
        if (asker && done) done(outcome);
    });
}

void WeatherCityPin::followThisComputer()
{
    ++latestChoice_;
    settings_.setWeatherCityName({});
    settings_.setWeatherLatitude(0);
    settings_.setWeatherLongitude(0);
    if (refreshWeather_) refreshWeather_();
}
