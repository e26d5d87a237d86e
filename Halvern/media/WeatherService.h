#pragma once

#include "foundation/Scheduler.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class AppSettings;
class PositionSource;
class QNetworkAccessManager;

// The outdoor temperature and a weather symbol for the lock screen and the home board, at
// the pinned city or the machine's own position, asked of the forecast service at the
// `weatherForecastBaseURL` setting. Failures are silent: the last good values stay.
class WeatherService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<int> temperatureC READ temperatureC NOTIFY temperatureCChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)

public:
    static constexpr double refreshInterval = 1200;
    // refreshSoon() lets nothing through this long after a good fetch, nor after an attempt.
    static constexpr double freshFor = 300;
    static constexpr double attemptGap = 120;

    // Without a `position` source only a pinned city has weather.
    WeatherService(Scheduler& scheduler, AppSettings& settings, PositionSource* position = nullptr,
                   QObject* parent = nullptr);
    ~WeatherService() override;

    // While started, a fix is asked at once and then every `refreshInterval` seconds.
    void start();
    void stop();
    bool isRunning() const { return refreshTimer_.isActive(); }

    // Whole degrees Celsius; none until the first successful fetch, never none again.
    std::optional<int> temperatureC() const { return temperatureC_; }
    void setTemperatureC(std::optional<int> temperature);
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);

    // A throttled fetch (screen locked, home board opened).
    void refreshSoon();
    // The home board came into view: a throttled fetch while the lock-screen weather is on,
    // which is exactly while the service is started.
    void homeBoardOpened();
    // An unthrottled fetch (the city changed or was unpinned).
    void refreshNow();

    // The machine's own position, as the location source reports it. A pinned city wins: the
    // position is not used while one is pinned, nor its reply once one has been pinned since.
    // The source is asked only when no city is pinned and onboarding has ended, so no
    // location prompt comes up during onboarding.
    void positionFixed(double latitude, double longitude);

signals:
    void temperatureCChanged(std::optional<int> temperature);
    void symbolChanged(const QString& symbol);

private:
    enum class Place { pinnedCity, ownPosition };

    bool isCityPinned() const;
    void requestFix();
    void fetch(double latitude, double longitude, Place place);

    Scheduler& scheduler_;
    AppSettings& settings_;
    PositionSource* position_;
    QNetworkAccessManager* network_;
    TaskHandle refreshTimer_;
    std::optional<double> lastFetch_;
    std::optional<double> lastAttempt_;
    // Each request's number; only the latest request's reply is published, so an older
    // place's answer arriving late cannot overwrite a newer one.
    std::uint64_t latestRequest_ = 0;
    std::optional<int> temperatureC_;
    QString symbol_ = QStringLiteral("sun.max.fill");
};
