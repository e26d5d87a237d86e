#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the machine is, roughly (city accuracy is all the weather needs).
struct GeoPosition {
    double latitude = 0;   // degrees, -90 to 90
    double longitude = 0;  // degrees, -180 to 180
    std::optional<double> accuracyMeters{};

    friend bool operator==(const GeoPosition&, const GeoPosition&) = default;

    // The position at these coordinates; none when either lies outside the globe's range or
    // is no number at all.
    static std::optional<GeoPosition> from(double latitude, double longitude,
                                           std::optional<double> accuracyMeters = std::nullopt);
};

// The machine's own position, asked for once at a time. All on the GUI thread.
class PositionSource : public QObject {
    Q_OBJECT
public:
    // Gets the position, or none when there is none to be had (no location service, refused,
    // no fix in time). Called once per request, possibly on a later turn.
    using Located = std::function<void(std::optional<GeoPosition>)>;

    using QObject::QObject;
    ~PositionSource() override = default;

    // Asks for one position; `done` is called while `context` lives. Requests made while one
    // is under way share its answer.
    virtual void locate(QObject* context, Located done) = 0;
    // What is known without asking: true once the location service was found missing or
    // refused us (until a later request succeeds), false while it may still answer.
    virtual bool isUnavailable() const { return false; }

    // The location service on the system bus.
    static std::unique_ptr<PositionSource> create();
};

// No location service: no position, ever.
class UnavailablePositionSource final : public PositionSource {
public:
    using PositionSource::PositionSource;
    void locate(QObject* context, Located done) override;
    bool isUnavailable() const override { return true; }
};
