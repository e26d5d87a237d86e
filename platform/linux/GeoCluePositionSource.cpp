#include "platform/PositionSource.h"
#include "platform/linux/GeoCluePositionSource.h"

#include "platform/linux/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <utility>

Q_LOGGING_CATEGORY(lcPosition, "com.ardwent.halvern.position")

namespace {

constexpr auto kService = "org.freedesktop.GeoClue2";
constexpr auto kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr auto kManager = "org.freedesktop.GeoClue2.Manager";
constexpr auto kClient = "org.freedesktop.GeoClue2.Client";
constexpr auto kLocation = "org.freedesktop.GeoClue2.Location";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";

QDBusMessage clientCall(const QString& clientPath, const char* method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, clientPath, kClient, method);
    call.setAutoStartService(false);
    return call;
}

QDBusMessage propertySet(const QString& clientPath, const char* property, const QVariant& value)
{
    QDBusMessage set = QDBusMessage::createMethodCall(kService, clientPath, kProperties, "Set");
    set << QString::fromLatin1(kClient) << QString::fromLatin1(property) << QVariant::fromValue(QDBusVariant(value));
    return set;
}

}  // namespace

std::unique_ptr<PositionSource> PositionSource::create()
{
    return std::make_unique<GeoCluePositionSource>(QDBusConnection::systemBus());
}

GeoCluePositionSource::GeoCluePositionSource(const QDBusConnection& bus, ArmTimeout armTimeout, QObject* parent)
    : PositionSource(parent)
    , bus_(bus)
    , armTimeout_(std::move(armTimeout))
{
    if (!armTimeout_) {
        armTimeout_ = [this](double seconds, std::function<void()> fire) {
            QTimer::singleShot(std::chrono::milliseconds(qRound64(seconds * 1000)), this, std::move(fire));
        };
    }
}

GeoCluePositionSource::~GeoCluePositionSource()
{
    // The service keeps a started client running for us; nobody waits for the answer now.
    if (clientStarted_) bus_.send(clientCall(clientPath_, "Stop"));
    listen(false);
}

void GeoCluePositionSource::locate(QObject* context, Located done)
{
    if (refused_) {
        done(std::nullopt);
        return;
    }
    if (!bus_.isConnected()) {
        if (!saidWhy_) qCInfo(lcPosition) << "no system bus: the weather follows a pinned city only";
        saidWhy_ = true;
        done(std::nullopt);
        return;
    }
    waiters_.append({context, std::move(done)});
    if (session_ == 0) startSession();
}

void GeoCluePositionSource::startSession()
{
    session_ = ++lastSession_;
    const quint64 session = session_;
    const QPointer<GeoCluePositionSource> self(this);
    armTimeout_(fixTimeout, [self, session] {
        if (self) self->fail(session, Failure::timedOut, QString());
    });
    // Asking is no reason to start the service: without it there is simply no position.
    dbus::callWithoutStarting(
        bus_, this, QDBusMessage::createMethodCall(kService, kManagerPath, kManager, "GetClient"),
        [this, session](const QDBusMessage& reply) {
            if (session != session_) return;
            if (reply.type() != QDBusMessage::ReplyMessage)
                return fail(session, failureOf(reply), reply.errorMessage());
            const std::optional<QDBusObjectPath> client =
                reply.arguments().size() == 1 ? dbus::typed<QDBusObjectPath>(reply.arguments().constFirst())
                                              : std::nullopt;
            if (!client) return fail(session, Failure::malformed, QStringLiteral("GetClient gave no object path"));
            clientPath_ = client->path();
            listen(true);
            configureClient(session, 0);
        });
}

void GeoCluePositionSource::configureClient(quint64 session, int step)
{
    QDBusMessage call;
    switch (step) {
    case 0: call = propertySet(clientPath_, "DesktopId", QString::fromLatin1(desktopId)); break;
    case 1: call = propertySet(clientPath_, "RequestedAccuracyLevel", QVariant::fromValue(cityAccuracy)); break;
    default:
        // From here on the service runs a client for us until it is stopped, whatever Start answers.
        clientStarted_ = true;
        call = clientCall(clientPath_, "Start");
        break;
    }
    const bool last = step >= 2;
    dbus::callWithoutStarting(bus_, this, call, [this, session, step, last](const QDBusMessage& reply) {
        if (session != session_) return;
        if (reply.type() != QDBusMessage::ReplyMessage) return fail(session, failureOf(reply), reply.errorMessage());
        // Started: the first location comes as a signal.
        if (!last) configureClient(session, step + 1);
    });
}

void GeoCluePositionSource::listen(bool on)
{
    if (on == listening_) return;
    listening_ = on;
    // Naming the service makes Qt deliver the signals of its current owner only.
    if (on) {
        bus_.connect(kService, clientPath_, kClient, "LocationUpdated", this, SLOT(locationUpdated(QDBusMessage)));
    } else {
        bus_.disconnect(kService, clientPath_, kClient, "LocationUpdated", this, SLOT(locationUpdated(QDBusMessage)));
    }
}

void GeoCluePositionSource::locationUpdated(const QDBusMessage& message)
{
    if (session_ == 0 || message.path() != clientPath_ || message.signature() != QLatin1String("oo")) return;
    const QString location = message.arguments().at(1).value<QDBusObjectPath>().path();
    readLocation(session_, location);
}

void GeoCluePositionSource::readLocation(quint64 session, const QString& locationPath)
{
    QDBusMessage getAll = QDBusMessage::createMethodCall(kService, locationPath, kProperties, "GetAll");
    getAll << QString::fromLatin1(kLocation);
    dbus::callWithoutStarting(bus_, this, getAll, [this, session](const QDBusMessage& reply) {
        if (session != session_) return;
        if (reply.type() != QDBusMessage::ReplyMessage) return fail(session, failureOf(reply), reply.errorMessage());
        if (reply.signature() != QLatin1String("a{sv}"))
            return fail(session, Failure::malformed, QStringLiteral("a location of signature ") + reply.signature());
        const auto properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        const std::optional<double> latitude = dbus::typed<double>(properties, "Latitude");
        const std::optional<double> longitude = dbus::typed<double>(properties, "Longitude");
        if (!latitude || !longitude)
            return fail(session, Failure::malformed, QStringLiteral("a location without coordinates"));
        // A location off the globe is no location; a later one, or the time-out, ends the request.
        const std::optional<GeoPosition> position =
            GeoPosition::from(*latitude, *longitude, dbus::typed<double>(properties, "Accuracy"));
        if (!position) {
            qCDebug(lcPosition) << "dropped a location outside the globe:" << *latitude << *longitude;
            return;
        }
        finish(position);
    });
}

GeoCluePositionSource::Failure GeoCluePositionSource::failureOf(const QDBusMessage& reply)
{
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")) return Failure::refused;
    if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return Failure::timedOut;
    return Failure::absent;
}

void GeoCluePositionSource::fail(quint64 session, Failure failure, const QString& detail)
{
    if (session != session_) return;
    // A refusal is the user's answer: asking again would only be refused again.
    if (failure == Failure::refused) refused_ = true;
    absent_ = failure == Failure::absent;
    if (!saidWhy_) {
        saidWhy_ = true;
        switch (failure) {
        case Failure::absent:
            qCInfo(lcPosition) << "no location service: the weather follows a pinned city only" << detail;
            break;
        case Failure::refused:
            qCInfo(lcPosition) << "the location service refused a position: the weather follows a pinned city only"
                               << detail;
            break;
        case Failure::timedOut:
            qCInfo(lcPosition) << "the location service gave no position in time: the weather follows a pinned "
                                  "city only";
            break;
        case Failure::malformed: qCInfo(lcPosition) << "the location service answered unexpectedly:" << detail; break;
        }
    }
    finish(std::nullopt);
}

void GeoCluePositionSource::finish(std::optional<GeoPosition> position)
{
    if (position) absent_ = false;
    listen(false);
    if (clientStarted_) bus_.send(clientCall(clientPath_, "Stop"));
    clientStarted_ = false;
    session_ = 0;
    // Answers may ask again; they start a request of their own.
    const QList<Waiter> waiters = std::exchange(waiters_, {});
    for (const Waiter& waiter : waiters) {
        if (waiter.context) waiter.done(position);
    }
}
