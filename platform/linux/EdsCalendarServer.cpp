#include "platform/CalendarServer.h"

#include "platform/CalendarZoneNames.h"
#include "platform/SourceKeyFile.h"
#include "platform/linux/DBusCalls.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcCalendarServer, "com.ardwent.halvern.calendarserver")

namespace {

constexpr auto kSources = "org.gnome.evolution.dataserver.Sources5";
constexpr auto kSourceManager = "/org/gnome/evolution/dataserver/SourceManager";
constexpr auto kSource = "org.gnome.evolution.dataserver.Source";
constexpr auto kCalendars = "org.gnome.evolution.dataserver.Calendar8";
constexpr auto kFactoryPath = "/org/gnome/evolution/dataserver/CalendarFactory";
constexpr auto kFactory = "org.gnome.evolution.dataserver.CalendarFactory";
constexpr auto kCalendar = "org.gnome.evolution.dataserver.Calendar";
constexpr auto kView = "org.gnome.evolution.dataserver.CalendarView";
constexpr auto kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";

// The view covers a day more than asked, so a window that moves with the clock rarely needs a
// new one.
constexpr qint64 kWindowSlackSeconds = 24 * 3600;
// A call the server has not answered by then is given up (a remote calendar's first opening
// waits on its network).
constexpr int kCallTimeoutMs = 60'000;
// A calendar whose window holds more text than a calendar file may is left empty.
constexpr qsizetype kMaxCalendarBytes = 32 * 1024 * 1024;
// The zones one calendar's events may name; more are read as the system's zones of that name.
constexpr qsizetype kMaxZones = 64;
// How many accounts up a source's enabling is looked for.
constexpr int kMaxSourceDepth = 16;
constexpr std::array kViewSignals{"ObjectsAdded", "ObjectsModified", "ObjectsRemoved", "Complete"};

// The server's time form: "20261215T064449Z".
QByteArray serverTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QString windowQuery(const QDateTime& from, const QDateTime& to)
{
    return QString::fromLatin1("(occur-in-time-range? (make-time \"" + serverTime(from) + "\") (make-time \"" +
                               serverTime(to) + "\"))");
}

// The session's source registry and calendar factory, spoken to over the bus itself: their
// client libraries, with the mail, HTTP, Kerberos and iCalendar libraries they bring, never come
// into the app. The registry's object tree tells which calendars there are (each source's
// description is a key file); each enabled calendar is opened at the factory, and a view over
// the window reports when its events change. Its events are then read as iCalendar text, with
// the zones they name, and expanded by the owner's expander. Every call is asynchronous, so
// nothing here polls or blocks.
class EdsCalendarServer final : public CalendarServer {
    Q_OBJECT
public:
    explicit EdsCalendarServer(CalendarExpander& expander)
        : expander_(expander)
    {
    }
    ~EdsCalendarServer() override { stop(); }

    void follow(const QDateTime& from, const QDateTime& to) override;
    void stop() override;
    State state() const override { return state_; }
    QList<ServerCalendar> calendars() const override;

private slots:
    void sourcesSignalled(const QDBusMessage& message);
    void viewSignalled(const QDBusMessage& message);

private:
    // One enabled calendar: where the factory opened it, its view and what it holds.
    struct Calendar {
        quint64 serial = 0;  // tells this calendar from one of the same uid added later
        ServerCalendar value;
        QString service;  // the calendar's object, as the factory answered
        QString path;
        QString view;               // the view's path; empty while none runs
        bool viewComplete = false;  // the view has listed what the window held
        quint64 viewAsked = 0;      // the last view asked for: an earlier one that comes is let go
        bool reading = false;
        bool readAgain = false;            // something changed while its events were read
        QHash<QString, QByteArray> zones;  // by TZID, as the server gave them (empty: it had none)
    };

    void setState(State state);
    // Sends `method` with `arguments`; `done` gets the reply while this server and its run last.
    void call(const QString& service, const QString& path, const char* interface, const char* method,
              const QVariantList& arguments, std::function<void(const QDBusMessage&)> done);
    void readSources();
    void sourcesRead(const QDBusMessage& reply);
    void open(Calendar& calendar);
    void openView(Calendar& calendar);
    void dropView(Calendar& calendar);
    void close(Calendar& calendar);
    void readEvents(Calendar& calendar);
    void readZones(quint64 serial, const QStringList& objects);
    void expand(Calendar& calendar, const QStringList& objects);
    Calendar* calendar(quint64 serial);

    CalendarExpander& expander_;
    QDBusConnection bus_ = QDBusConnection::sessionBus();
    State state_ = State::stopped;
    QDateTime from_;  // the window the views cover
    QDateTime to_;
    quint64 serial_ = 0;  // of the current run and, counting on, its calendars and views
    quint64 run_ = 0;     // the current run's
    bool followingSources_ = false;
    bool readingSources_ = false;
    bool sourcesAgain_ = false;
    std::vector<std::unique_ptr<Calendar>> calendars_;
};

void EdsCalendarServer::setState(State state)
{
    if (state_ == state) return;
    state_ = state;
    emit changed();
}

void EdsCalendarServer::call(const QString& service, const QString& path, const char* interface, const char* method,
                             const QVariantList& arguments, std::function<void(const QDBusMessage&)> done)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, QLatin1String(interface), QLatin1String(method));
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, run = run_, done = std::move(done)] {
        watcher->deleteLater();
        if (run == run_) done(watcher->reply());
    });
}

EdsCalendarServer::Calendar* EdsCalendarServer::calendar(quint64 serial)
{
    for (const auto& calendar : calendars_)
        if (calendar->serial == serial) return calendar.get();
    return nullptr;
}

void EdsCalendarServer::follow(const QDateTime& from, const QDateTime& to)
{
    if (state_ == State::unavailable) return;
    const bool inside = from_.isValid() && from >= from_ && to <= to_;
    if (state_ != State::stopped && inside) return;
    from_ = from;
    to_ = to.addSecs(kWindowSlackSeconds);
    if (state_ != State::stopped) {
        for (const auto& calendar : calendars_) openView(*calendar);
        return;
    }
    if (!bus_.isConnected()) {
        setState(State::unavailable);
        return;
    }
    run_ = ++serial_;
    setState(State::connecting);
    readSources();
}

void EdsCalendarServer::stop()
{
    for (const auto& calendar : calendars_) close(*calendar);
    calendars_.clear();
    if (followingSources_) {
        for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"})
            bus_.disconnect(kSources, kSourceManager, kObjectManager, signal, this,
                            SLOT(sourcesSignalled(QDBusMessage)));
        bus_.disconnect(kSources, QString(), kProperties, "PropertiesChanged", this,
                        SLOT(sourcesSignalled(QDBusMessage)));
        followingSources_ = false;
    }
    run_ = ++serial_;
    readingSources_ = sourcesAgain_ = false;
    from_ = to_ = QDateTime();
    if (state_ != State::unavailable) state_ = State::stopped;
}

QList<ServerCalendar> EdsCalendarServer::calendars() const
{
    QList<ServerCalendar> calendars;
    if (state_ != State::ready) return calendars;
    for (const auto& calendar : calendars_) calendars.append(calendar->value);
    return calendars;
}

void EdsCalendarServer::readSources()
{
    if (std::exchange(readingSources_, true)) {
        sourcesAgain_ = true;
        return;
    }
    call(kSources, kSourceManager, kObjectManager, "GetManagedObjects", {},
         [this](const QDBusMessage& reply) { sourcesRead(reply); });
}

void EdsCalendarServer::sourcesSignalled(const QDBusMessage& message)
{
    // Of the sources' properties, only their descriptions tell anything here.
    if (message.member() == QLatin1String("PropertiesChanged")) {
        const QVariantList arguments = message.arguments();
        if (arguments.size() < 3 || arguments[0].toString() != QLatin1String(kSource)) return;
        const bool described = qdbus_cast<QVariantMap>(arguments[1]).contains(QStringLiteral("Data")) ||
                               qdbus_cast<QStringList>(arguments[2]).contains(QStringLiteral("Data"));
        if (!described) return;
    }
    readSources();
}

void EdsCalendarServer::sourcesRead(const QDBusMessage& reply)
{
    readingSources_ = false;
    const std::optional<dbus::ManagedObjects> objects = dbus::managedObjects(reply);
    if (!objects) {
        if (state_ == State::connecting) {
            qCInfo(lcCalendarServer) << "No calendar server:" << reply.errorMessage();
            setState(State::unavailable);
        }
        return;
    }
    if (!followingSources_) {
        for (const char* signal : {"InterfacesAdded", "InterfacesRemoved"})
            bus_.connect(kSources, kSourceManager, kObjectManager, signal, this, SLOT(sourcesSignalled(QDBusMessage)));
        bus_.connect(kSources, QString(), kProperties, "PropertiesChanged", this, SLOT(sourcesSignalled(QDBusMessage)));
        followingSources_ = true;
    }

    QHash<QString, SourceKeyFile> sources;
    for (const dbus::ObjectInterfaces& interfaces : *objects) {
        const QVariantMap source = interfaces.value(QLatin1String(kSource));
        const std::optional<QString> uid = dbus::typed<QString>(source, "UID");
        const std::optional<QString> data = dbus::typed<QString>(source, "Data");
        if (!uid || !data || uid->isEmpty()) continue;
        if (std::optional<SourceKeyFile> file = SourceKeyFile::parse(data->toUtf8())) sources.insert(*uid, *file);
    }
    // A source is enabled where it and the accounts above it are.
    const auto enabled = [&](QString uid) {
        for (int depth = 0; depth < kMaxSourceDepth && sources.contains(uid); ++depth) {
            const SourceKeyFile& source = sources[uid];
            if (!source.isEnabled()) return false;
            uid = source.parent();
        }
        return true;
    };
    QStringList uids;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source)
        if (source->isCalendar() && enabled(source.key())) uids.append(source.key());
    uids.sort();

    std::vector<std::unique_ptr<Calendar>> kept;
    bool changedAny = false;
    for (const QString& uid : std::as_const(uids)) {
        const SourceKeyFile& source = sources[uid];
        ServerCalendar description;
        description.id = uid;
        description.title = source.displayName().trimmed();
        description.color = QColor(source.colorName().trimmed());
        if (sources.contains(source.parent())) description.account = sources[source.parent()].displayName().trimmed();
        // Calendars already open are kept (moved out of the old list), with their view.
        const auto known = std::find_if(calendars_.begin(), calendars_.end(),
                                        [&](const auto& calendar) { return calendar && calendar->value.id == uid; });
        if (known != calendars_.end()) {
            Calendar& calendar = **known;
            description.events = calendar.value.events;
            changedAny |= description != calendar.value;
            calendar.value = description;
            kept.push_back(std::move(*known));
            continue;
        }
        auto calendar = std::make_unique<Calendar>();
        calendar->serial = ++serial_;
        calendar->value = description;
        open(*calendar);
        kept.push_back(std::move(calendar));
        changedAny = true;
    }
    // What was not kept was removed or disabled.
    for (const auto& calendar : calendars_) {
        if (!calendar) continue;
        close(*calendar);
        changedAny = true;
    }
    calendars_ = std::move(kept);
    if (state_ == State::connecting)
        setState(State::ready);
    else if (changedAny)
        emit changed();
    if (std::exchange(sourcesAgain_, false)) readSources();
}

void EdsCalendarServer::open(Calendar& calendar)
{
    call(kCalendars, kFactoryPath, kFactory, "OpenCalendar", {calendar.value.id},
         [this, serial = calendar.serial](const QDBusMessage& reply) {
             Calendar* opened = this->calendar(serial);
             if (!opened) return;
             const QVariantList answer = reply.arguments();
             if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("ss")) {
                 qCInfo(lcCalendarServer)
                     << "A calendar could not be opened:" << opened->value.id << reply.errorMessage();
                 return;
             }
             const QString path = answer[0].toString();
             const QString service = answer[1].toString();
             if (!QDBusObjectPath(path).path().startsWith(u'/') || service.isEmpty()) return;
             // The backend loads its calendar when it is opened; only then are its events read.
             call(service, path, kCalendar, "Open", {}, [this, serial, path, service](const QDBusMessage& reply) {
                 Calendar* opened = this->calendar(serial);
                 if (!opened) return;
                 if (reply.type() != QDBusMessage::ReplyMessage) {
                     qCInfo(lcCalendarServer)
                         << "A calendar could not be opened:" << opened->value.id << reply.errorMessage();
                     return;
                 }
                 opened->service = service;
                 opened->path = path;
                 openView(*opened);
             });
         });
}

void EdsCalendarServer::openView(Calendar& calendar)
{
    if (calendar.path.isEmpty()) return;
    dropView(calendar);
    const quint64 asked = calendar.viewAsked = ++serial_;
    call(calendar.service, calendar.path, kCalendar, "GetView", {windowQuery(from_, to_)},
         [this, serial = calendar.serial, asked](const QDBusMessage& reply) {
             Calendar* calendar = this->calendar(serial);
             const bool answered =
                 reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("o");
             const QString view = answered ? qdbus_cast<QDBusObjectPath>(reply.arguments()[0]).path() : QString();
             if (!calendar || calendar->viewAsked != asked) {
                 // A later window's view was asked for meanwhile: the last one asked wins.
                 if (calendar && !view.isEmpty())
                     bus_.asyncCall(QDBusMessage::createMethodCall(calendar->service, view, kView, "Dispose"));
                 return;
             }
             if (view.isEmpty()) {
                 qCInfo(lcCalendarServer)
                     << "A calendar's events could not be followed:" << calendar->value.id << reply.errorMessage();
                 return;
             }
             calendar->view = view;
             for (const char* signal : kViewSignals)
                 bus_.connect(QString(), view, kView, signal, this, SLOT(viewSignalled(QDBusMessage)));
             call(calendar->service, view, kView, "Start", {}, [](const QDBusMessage&) {});
         });
}

void EdsCalendarServer::dropView(Calendar& calendar)
{
    calendar.viewAsked = 0;
    calendar.viewComplete = false;
    if (calendar.view.isEmpty()) return;
    for (const char* signal : kViewSignals)
        bus_.disconnect(QString(), calendar.view, kView, signal, this, SLOT(viewSignalled(QDBusMessage)));
    bus_.asyncCall(QDBusMessage::createMethodCall(calendar.service, calendar.view, kView, "Dispose"));
    calendar.view.clear();
}

void EdsCalendarServer::close(Calendar& calendar)
{
    dropView(calendar);
    if (!calendar.path.isEmpty())
        bus_.asyncCall(QDBusMessage::createMethodCall(calendar.service, calendar.path, kCalendar, "Close"));
}

void EdsCalendarServer::viewSignalled(const QDBusMessage& message)
{
    const auto found = std::find_if(calendars_.begin(), calendars_.end(),
                                    [&](const auto& calendar) { return calendar->view == message.path(); });
    if (found == calendars_.end()) return;
    // What a view lists as it starts is read once, when it says it is complete; a change after
    // that is read as it comes.
    Calendar& calendar = **found;
    if (message.member() == QLatin1String("Complete")) calendar.viewComplete = true;
    if (calendar.viewComplete) readEvents(calendar);
}

void EdsCalendarServer::readEvents(Calendar& calendar)
{
    if (calendar.reading) {
        calendar.readAgain = true;
        return;
    }
    calendar.reading = true;
    call(calendar.service, calendar.path, kCalendar, "GetObjectList", {windowQuery(from_, to_)},
         [this, serial = calendar.serial](const QDBusMessage& reply) {
             Calendar* calendar = this->calendar(serial);
             if (!calendar) return;
             if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("as")) {
                 qCInfo(lcCalendarServer)
                     << "A calendar's events could not be read:" << calendar->value.id << reply.errorMessage();
                 calendar->reading = false;
                 return;
             }
             readZones(serial, reply.arguments()[0].toStringList());
         });
}

// The zones the events name that the server was not asked for yet are asked for, all at once;
// once every one has answered, the events are expanded.
void EdsCalendarServer::readZones(quint64 serial, const QStringList& objects)
{
    Calendar* calendar = this->calendar(serial);
    qsizetype bytes = 0;
    for (const QString& object : objects) bytes += object.size();
    if (bytes > kMaxCalendarBytes) {
        qCWarning(lcCalendarServer) << "Left out a calendar whose window holds more than" << kMaxCalendarBytes
                                    << "bytes:" << calendar->value.id;
        expand(*calendar, {});
        return;
    }
    QStringList missing;
    for (const QString& object : objects)
        for (const QString& zone : calendarZoneNames(object.toUtf8(), kMaxZones))
            if (!calendar->zones.contains(zone) && !missing.contains(zone) &&
                calendar->zones.size() + missing.size() < kMaxZones)
                missing.append(zone);
    if (missing.isEmpty()) {
        expand(*calendar, objects);
        return;
    }
    auto left = std::make_shared<qsizetype>(missing.size());
    for (const QString& zone : missing) {
        call(calendar->service, calendar->path, kCalendar, "GetTimezone", {zone},
             [this, serial, zone, left, objects](const QDBusMessage& reply) {
                 Calendar* calendar = this->calendar(serial);
                 if (!calendar) return;
                 const bool answered =
                     reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("s");
                 calendar->zones.insert(zone, answered ? reply.arguments()[0].toString().toUtf8() : QByteArray());
                 if (--*left == 0) expand(*calendar, objects);
             });
    }
}

void EdsCalendarServer::expand(Calendar& calendar, const QStringList& objects)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const QByteArray& zone : std::as_const(calendar.zones))
        if (zone.startsWith("BEGIN:VTIMEZONE")) text += zone.endsWith('\n') ? zone : zone + "\r\n";
    for (const QString& object : objects) {
        const QByteArray event = object.toUtf8();
        if (event.startsWith("BEGIN:VEVENT")) text += event.endsWith('\n') ? event : event + "\r\n";
    }
    text += "END:VCALENDAR\r\n";
    QPointer<EdsCalendarServer> self(this);
    expander_.expand(text, from_, to_, [self, serial = calendar.serial, run = run_](auto events) {
        if (!self || self->run_ != run) return;
        Calendar* calendar = self->calendar(serial);
        if (!calendar) return;
        calendar->reading = false;
        if (events) qCDebug(lcCalendarServer) << "Read" << events->size() << "events of" << calendar->value.id;
        if (events && *events != calendar->value.events) {
            calendar->value.events = std::move(*events);
            if (self->state_ == State::ready) emit self->changed();
        }
        if (std::exchange(calendar->readAgain, false)) self->readEvents(*calendar);
    });
}

}  // namespace

std::unique_ptr<CalendarServer> CalendarServer::create(CalendarExpander& expander)
{
    return std::make_unique<EdsCalendarServer>(expander);
}

#include "EdsCalendarServer.moc"
