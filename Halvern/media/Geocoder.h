#pragma once

#include "media/CityDirectory.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;
class QNetworkAccessManager;

// Turns a city of the directory into a coordinate by asking the geocoding service at the
// `geocodingBaseURL` setting.
class Geocoder final : public QObject {
    Q_OBJECT

public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Coordinate&) const = default;
    };
    using Done = std::function<void(std::optional<Coordinate>)>;

    explicit Geocoder(AppSettings& settings, QObject* parent = nullptr);

    // /v1/search for the city's name, ten candidates so that its region can choose among them.
    static std::optional<QUrl> url(const QUrl& base, const CityDirectory::City& city);
    // The first result whose country, country code or first-level region is the city's region
    // (case and accents aside), else the first result; nothing when the reply has no results
    // or the chosen one has no coordinate on the map.
    static std::optional<Coordinate> pick(const QJsonObject& reply, const QString& region);

    // Calls `done` once, later, with the coordinate or nothing on any failure.
    void geocode(const CityDirectory::City& city, Done done);

private:
    AppSettings& settings_;
    QNetworkAccessManager* network_;
};
