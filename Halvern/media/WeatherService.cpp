#include "media/WeatherService.h"

#include "foundation/AppSettings.h"
#include "foundation/Publish.h"
#include "media/WeatherForecast.h"
#include "foundation/WebServiceReply.h"
#include "platform/PositionSource.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

WeatherService::WeatherService(Scheduler& scheduler, AppSettings& settings, PositionSource* position, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , settings_(settings)
    , position_(position)
    , network_(new QNetworkAccessManager(this))
{
}

WeatherService::~WeatherService() = default;

void WeatherService::start()
{
    if (refreshTimer_.isActive()) return;
    requestFix();
    refreshTimer_ = scheduler_.every(refreshInterval, [this] { requestFix(); });
}

void WeatherService::stop() { refreshTimer_.cancel(); }

void WeatherService::setTemperatureC(std::optional<int> temperature)
{
    publish(this, temperatureC_, temperature, &WeatherService::temperatureCChanged);
}

void WeatherService::setSymbol(const QString& symbol)
{
    publish(this, symbol_, symbol, &WeatherService::symbolChanged);
}

void WeatherService::refreshSoon()
{
    const double now = scheduler_.now();
    if (lastFetch_ && now - *lastFetch_ < freshFor) return;
    if (lastAttempt_ && now - *lastAttempt_ < attemptGap) return;
    lastAttempt_ = now;
    requestFix();
}

void WeatherService::homeBoardOpened()
{
    if (isRunning()) refreshSoon();
}

void WeatherService::refreshNow()
{
    lastFetch_.reset();
    lastAttempt_.reset();
    requestFix();
}

void WeatherService::positionFixed(double latitude, double longitude)
{
    if (isCityPinned()) return;
    fetch(latitude, longitude, Place::ownPosition);
}

bool WeatherService::isCityPinned() const { return !settings_.weatherCityName().isEmpty(); }

void WeatherService::requestFix()
{
    if (isCityPinned()) {
        fetch(settings_.weatherLatitude(), settings_.weatherLongitude(), Place::pinnedCity);
        return;
    }
    // Before onboarding has ended nobody is asked where the machine is.
    if (!position_ || !settings_.hasCompletedOnboarding()) return;
    position_->locate(this, [this](std::optional<GeoPosition> position) {
        if (position) positionFixed(position->latitude, position->longitude);
    });
}

void WeatherService::fetch(double latitude, double longitude, Place place)
{
    const auto base = webservice::serviceBase(settings_.weatherForecastBaseURL());
    if (!base) return;
    const auto address = forecast::url(*base, latitude, longitude);
    if (!address) return;

    const std::uint64_t request = ++latestRequest_;
    QNetworkReply* reply = webservice::get(*network_, *address);
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, place] {
        reply->deleteLater();
        if (request != latestRequest_) return;
        if (place == Place::ownPosition && isCityPinned()) return;
        const auto body = webservice::jsonObjectOf(*reply);
        if (!body) return;
        const auto current = forecast::parse(*body);
        if (!current) return;
        lastFetch_ = scheduler_.now();
        setTemperatureC(current->temperatureC);
        setSymbol(forecast::symbolForCode(current->weatherCode));
    });
}
