#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Scheduler;

// The outdoor temperature and a weather symbol for the lock screen and the home board, at
// the pinned city or the machine's own position. The forecast backend is not built yet: the
// service publishes its initial values until a backend (or a test) publishes new ones.
class WeatherService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<int> temperatureC READ temperatureC NOTIFY temperatureCChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)

public:
    explicit WeatherService(Scheduler& scheduler, QObject* parent = nullptr);

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Whole degrees Celsius; none until the first successful fetch.
    std::optional<int> temperatureC() const { return temperatureC_; }
    void setTemperatureC(std::optional<int> temperature);
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);

    // A throttled fetch (screen locked, home board opened); there is no forecast to ask yet.
    void refreshSoon() {}
    // An unthrottled fetch (the city changed); there is no forecast to ask yet.
    void refreshNow() {}

signals:
    void temperatureCChanged(std::optional<int> temperature);
    void symbolChanged(const QString& symbol);

private:
    Scheduler& scheduler_;  // for the 1200 s refresh and the throttle
    bool running_ = false;
    std::optional<int> temperatureC_;
    QString symbol_ = QStringLiteral("sun.max.fill");
};
