#pragma once

#include "platform/PositionSource.h"

#include <QDBusConnection>

class QDBusMessage;

// The location service on `bus` (the system bus in the app): a client of its manager, asked
// for city accuracy, started until its first location, then stopped. Signals count only from
// the owner of the service's name; the service is never started on our behalf. A refusal is
// final for the run; a service that is absent or gives no fix in time is asked again at the
// next request. Either is said once in the log.
class GeoCluePositionSource final : public PositionSource {
    Q_OBJECT
public:
    // How long one request may take, from asking for a client to the first location.
    static constexpr double fixTimeout = 30;
    static constexpr auto desktopId = "lumeva";
    static constexpr unsigned cityAccuracy = 4;

    // Arms the one time-out of a request: `fire` is to run `seconds` later. A time-out of an
    // earlier request firing late does nothing.
    using ArmTimeout = std::function<void(double seconds, std::function<void()> fire)>;

    // With no `armTimeout`, a real timer of this object's.
    GeoCluePositionSource(const QDBusConnection& bus, ArmTimeout armTimeout = {}, QObject* parent = nullptr);
    ~GeoCluePositionSource() override;

    void locate(QObject* context, Located done) override;

    bool isRefused() const { return refused_; }
    bool isUnavailable() const override { return refused_ || absent_; }
    // Whether a request is under way.
    bool isLocating() const { return session_ != 0; }

private slots:
    void locationUpdated(const QDBusMessage& message);

private:
    enum class Failure { absent, refused, timedOut, malformed };

    struct Waiter {
        QPointer<QObject> context;
        Located done;
    };

    void startSession();
    // Sets the client's next property, and after the last one starts it.
    void configureClient(quint64 session, int step);
    void readLocation(quint64 session, const QString& locationPath);
    void fail(quint64 session, Failure failure, const QString& detail);
    void finish(std::optional<GeoPosition> position);
    void listen(bool on);
    // The step's error reply as a failure: refusals and absence are told apart.
    static Failure failureOf(const QDBusMessage& reply);

    QDBusConnection bus_;
    ArmTimeout armTimeout_;
    QList<Waiter> waiters_;
    quint64 session_ = 0;      // the request under way, 0 when none; stale replies are dropped
    quint64 lastSession_ = 0;  // numbers are never reused
    QString clientPath_;
    bool listening_ = false;
    bool clientStarted_ = false;
    bool refused_ = false;
    bool absent_ = false;   // the last request found no service
    bool saidWhy_ = false;  // the first failure is logged, later ones are not
};
