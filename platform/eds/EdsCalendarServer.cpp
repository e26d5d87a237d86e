#include "platform/CalendarServer.h"

#include "platform/eds/GLibMainLoop.h"
#include "platform/eds/SourceRegistryLibrary.h"
#include "platform/LoadedLibrary.h"

// libecal's headers name struct fields `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcCalendarServer, "com.ardwent.halvern.calendarserver")

namespace {

// The calendar server's client library (and the iCalendar objects it brings), loaded when the
// calendars are first followed rather than with the app: with what only it needs (its HTTP,
// Kerberos and secret-store libraries) it cost every launch a tenth of its time before the
// island's first frame. Its sources come from the registry's library, which it brings. It stays
// loaded once it was: the object types it registers with GLib can't be taken back.
class CalendarClientLibrary {
public:
    static const CalendarClientLibrary& instance()
    {
        static const CalendarClientLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&::e_cal_client_connect) e_cal_client_connect = nullptr;
    decltype(&::e_cal_client_connect_finish) e_cal_client_connect_finish = nullptr;
    decltype(&::e_cal_util_get_system_timezone) e_cal_util_get_system_timezone = nullptr;
    decltype(&::e_cal_client_set_default_timezone) e_cal_client_set_default_timezone = nullptr;
    decltype(&::e_cal_client_get_view) e_cal_client_get_view = nullptr;
    decltype(&::e_cal_client_get_view_finish) e_cal_client_get_view_finish = nullptr;
    decltype(&::e_cal_client_view_start) e_cal_client_view_start = nullptr;
    decltype(&::e_cal_client_view_stop) e_cal_client_view_stop = nullptr;
    decltype(&::e_cal_client_generate_instances) e_cal_client_generate_instances = nullptr;
    decltype(&::e_cal_util_component_has_recurrences) e_cal_util_component_has_recurrences = nullptr;
    decltype(&::e_cal_util_component_is_instance) e_cal_util_component_is_instance = nullptr;
    decltype(&::i_cal_time_get_timezone) i_cal_time_get_timezone = nullptr;
    decltype(&::i_cal_timezone_get_utc_timezone) i_cal_timezone_get_utc_timezone = nullptr;
    decltype(&::i_cal_time_as_timet_with_zone) i_cal_time_as_timet_with_zone = nullptr;
    decltype(&::i_cal_component_get_summary) i_cal_component_get_summary = nullptr;
    decltype(&::i_cal_component_get_uid) i_cal_component_get_uid = nullptr;
    decltype(&::i_cal_component_get_first_property) i_cal_component_get_first_property = nullptr;
    decltype(&::i_cal_property_get_url) i_cal_property_get_url = nullptr;
    decltype(&::i_cal_component_get_location) i_cal_component_get_location = nullptr;
    decltype(&::i_cal_component_get_description) i_cal_component_get_description = nullptr;
    decltype(&::i_cal_time_is_date) i_cal_time_is_date = nullptr;

private:
    CalendarClientLibrary()
    {
        QLibrary calendar(QStringLiteral("ecal-2.0"), 2);
        if (!calendar.load()) {
            qCInfo(lcCalendarServer) << "The calendar server's client library cannot be loaded:"
                                     << calendar.errorString();
            return;
        }
        // The libraries it brings are searched through its own.
        const auto take = [&calendar](auto& function, const char* name) {
            return resolveInto(calendar, function, name);
        };
        loaded_ = take(e_cal_client_connect, "e_cal_client_connect") &&
                  take(e_cal_client_connect_finish, "e_cal_client_connect_finish") &&
                  take(e_cal_util_get_system_timezone, "e_cal_util_get_system_timezone") &&
                  take(e_cal_client_set_default_timezone, "e_cal_client_set_default_timezone") &&
                  take(e_cal_client_get_view, "e_cal_client_get_view") &&
                  take(e_cal_client_get_view_finish, "e_cal_client_get_view_finish") &&
                  take(e_cal_client_view_start, "e_cal_client_view_start") &&
                  take(e_cal_client_view_stop, "e_cal_client_view_stop") &&
                  take(e_cal_client_generate_instances, "e_cal_client_generate_instances") &&
                  take(e_cal_util_component_has_recurrences, "e_cal_util_component_has_recurrences") &&
                  take(e_cal_util_component_is_instance, "e_cal_util_component_is_instance") &&
                  take(i_cal_time_get_timezone, "i_cal_time_get_timezone") &&
                  take(i_cal_timezone_get_utc_timezone, "i_cal_timezone_get_utc_timezone") &&
                  take(i_cal_time_as_timet_with_zone, "i_cal_time_as_timet_with_zone") &&
                  take(i_cal_component_get_summary, "i_cal_component_get_summary") &&
                  take(i_cal_component_get_uid, "i_cal_component_get_uid") &&
                  take(i_cal_component_get_first_property, "i_cal_component_get_first_property") &&
                  take(i_cal_property_get_url, "i_cal_property_get_url") &&
                  take(i_cal_component_get_location, "i_cal_component_get_location") &&
                  take(i_cal_component_get_description, "i_cal_component_get_description") &&
                  take(i_cal_time_is_date, "i_cal_time_is_date");
        if (!loaded_) qCWarning(lcCalendarServer) << "The calendar server's client library lacks a function it needs";
    }

    bool loaded_ = false;
};

const CalendarClientLibrary& eds() { return CalendarClientLibrary::instance(); }
const SourceRegistryLibrary& registry() { return SourceRegistryLibrary::instance(); }

// The view covers a day more than asked, so a window that moves with the clock rarely needs a
// new one.
constexpr qint64 kWindowSlackSeconds = 24 * 3600;
// More occurrences than any window shows; a calendar that expands to more is cut there.
constexpr int kMaxOccurrencesPerCalendar = 2000;

QString text(const char* value) { return value ? QString::fromUtf8(value).trimmed() : QString(); }

// The server's time form: "20261215T064449Z".
QByteArray serverTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray windowQuery(const QDateTime& from, const QDateTime& to)
{
    return "(occur-in-time-range? (make-time \"" + serverTime(from) + "\") (make-time \"" + serverTime(to) + "\"))";
}

QDateTime dateTimeOf(const ICalTime* time)
{
    ICalTimezone* zone = eds().i_cal_time_get_timezone(time);
    if (!zone) zone = eds().i_cal_timezone_get_utc_timezone();
    return QDateTime::fromSecsSinceEpoch(eds().i_cal_time_as_timet_with_zone(time, zone));
}

ServerCalendarEvent eventOf(ICalComponent* component, const ICalTime* start, const ICalTime* end)
{
    ServerCalendarEvent event;
    event.summary = text(eds().i_cal_component_get_summary(component));
    event.start = dateTimeOf(start);
    event.end = std::max(event.start, dateTimeOf(end));
    const QString uid = text(eds().i_cal_component_get_uid(component));
    const bool repeats =
        eds().e_cal_util_component_has_recurrences(component) || eds().e_cal_util_component_is_instance(component);
    event.id = uid.isEmpty() || !repeats ? uid : uid + u'#' + QString::number(event.start.toSecsSinceEpoch());
    if (ICalProperty* url = eds().i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY)) {
        event.url = text(eds().i_cal_property_get_url(url));
        g_object_unref(url);
    }
    event.location = text(eds().i_cal_component_get_location(component));
    event.description = text(eds().i_cal_component_get_description(component));
    if (ICalProperty* attendee = eds().i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY)) {
        event.hasAttendees = true;
        g_object_unref(attendee);
    }
    return event;
}

bool wasCancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
           g_error_matches(error, registry().e_client_error_quark(), E_CLIENT_ERROR_CANCELLED);
}

// The libecal client of the session's calendar server (the source registry and the calendar
// factory). The registry's signals tell when calendars come, go or change; each calendar's
// client view over the window tells when its events do, and its occurrences are then expanded
// by the server's client library. Every call is asynchronous on GLib's default main context,
// which Qt's event dispatcher runs, so nothing here polls or blocks.
class EdsCalendarServer final : public CalendarServer {
public:
    using CalendarServer::CalendarServer;
    ~EdsCalendarServer() override { stop(); }

    void follow(const QDateTime& from, const QDateTime& to) override;
    void stop() override;
    State state() const override { return state_; }
    QList<ServerCalendar> calendars() const override;

private:
    // One enabled calendar: its source, client and view, and what it holds.
    struct Calendar {
        EdsCalendarServer* owner = nullptr;
        quint64 serial = 0;  // tells this calendar from one of the same uid added later
        ESource* source = nullptr;
        ECalClient* client = nullptr;
        ECalClientView* view = nullptr;
        ServerCalendar value;
        bool expanding = false;    // occurrences are being expanded
        bool expandAgain = false;  // something changed while they were

        ~Calendar();
        void dropView();
    };

    // What an asynchronous call carries back: whom it was for. A call that finds neither
    // its server nor its calendar any more lets its result go.
    struct Call {
        QPointer<EdsCalendarServer> server;
        quint64 serial = 0;

        Calendar* calendar() const;
    };

    struct Expansion {
        Call call;
        QList<ServerCalendarEvent> events;
    };

    static void registryReady(GObject*, GAsyncResult* result, gpointer data);
    static void sourcesChanged(ESourceRegistry*, ESource*, gpointer self);
    static void clientReady(GObject*, GAsyncResult* result, gpointer data);
    static void viewReady(GObject* client, GAsyncResult* result, gpointer data);
    static void viewChanged(ECalClientView*, gpointer, gpointer calendar);
    static gboolean occurrenceFound(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                                    GCancellable*, GError**);
    static void expansionDone(gpointer data);

    void setState(State state);
    void readSources();
    ServerCalendar describe(ESource* source) const;
    void openView(Calendar& calendar);
    void expand(Calendar& calendar);

    State state_ = State::stopped;
    QDateTime from_;  // the window the views cover
    QDateTime to_;
    quint64 serial_ = 0;  // of the current run (the registry's calls) and, counting on, its calendars
    GCancellable* cancellable_ = nullptr;
    ESourceRegistry* registry_ = nullptr;
    std::vector<std::unique_ptr<Calendar>> calendars_;
};

EdsCalendarServer::Calendar::~Calendar()
{
    dropView();
    if (client) g_object_unref(client);
    if (source) g_object_unref(source);
}

void EdsCalendarServer::Calendar::dropView()
{
    if (!view) return;
    g_signal_handlers_disconnect_by_data(view, this);
    eds().e_cal_client_view_stop(view, nullptr);
    g_object_unref(std::exchange(view, nullptr));
}

EdsCalendarServer::Calendar* EdsCalendarServer::Call::calendar() const
{
    if (!server) return nullptr;
    for (const auto& calendar : server->calendars_)
        if (calendar->serial == serial) return calendar.get();
    return nullptr;
}

void EdsCalendarServer::setState(State state)
{
    if (state_ == state) return;
    state_ = state;
    emit changed();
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
    if (!GLibMainLoop::runsOnThisThread()) {
        qCWarning(lcCalendarServer) << "GLib's main loop does not run on the GUI thread; online calendars are off";
        setState(State::unavailable);
        return;
    }
    if (!registry().isLoaded() || !eds().isLoaded()) {
        setState(State::unavailable);
        return;
    }
    cancellable_ = g_cancellable_new();
    setState(State::connecting);
    registry().e_source_registry_new(cancellable_, registryReady, new Call{this, ++serial_});
}

void EdsCalendarServer::stop()
{
    if (cancellable_) {
        g_cancellable_cancel(cancellable_);
        g_clear_object(&cancellable_);
    }
    ++serial_;
    calendars_.clear();
    if (registry_) {
        g_signal_handlers_disconnect_by_data(registry_, this);
        g_clear_object(&registry_);
    }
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

void EdsCalendarServer::registryReady(GObject*, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    ESourceRegistry* registry = SourceRegistryLibrary::instance().e_source_registry_new_finish(result, &error);
    EdsCalendarServer* self = call->server;
    if (!self || call->serial != self->serial_) {
        if (registry) g_object_unref(registry);
        g_clear_error(&error);
        return;
    }
    if (!registry) {
        qCInfo(lcCalendarServer) << "No calendar server:" << (error ? error->message : "");
        g_clear_error(&error);
        self->setState(State::unavailable);
        return;
    }
    self->registry_ = registry;
    for (const char* signal : {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
        g_signal_connect(registry, signal, G_CALLBACK(sourcesChanged), self);
    self->readSources();
    self->setState(State::ready);
}

void EdsCalendarServer::sourcesChanged(ESourceRegistry*, ESource*, gpointer self)
{
    static_cast<EdsCalendarServer*>(self)->readSources();
}

ServerCalendar EdsCalendarServer::describe(ESource* source) const
{
    ServerCalendar calendar;
    calendar.id = text(registry().e_source_get_uid(source));
    calendar.title = text(registry().e_source_get_display_name(source));
    auto* selectable =
        static_cast<ESourceSelectable*>(registry().e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
    if (gchar* color = registry().e_source_selectable_dup_color(selectable)) {
        calendar.color = QColor(QString::fromUtf8(color));
        g_free(color);
    }
    if (const char* parentUid = registry().e_source_get_parent(source)) {
        if (ESource* parent = registry().e_source_registry_ref_source(registry_, parentUid)) {
            calendar.account = text(registry().e_source_get_display_name(parent));
            g_object_unref(parent);
        }
    }
    return calendar;
}

void EdsCalendarServer::readSources()
{
    GList* sources = registry().e_source_registry_list_enabled(registry_, E_SOURCE_EXTENSION_CALENDAR);
    std::vector<std::unique_ptr<Calendar>> kept;
    bool changedAny = false;
    for (GList* item = sources; item; item = item->next) {
        auto* source = static_cast<ESource*>(item->data);
        ServerCalendar description = describe(source);
        // Calendars already open are kept (moved out of the old list), with their client and view.
        const auto known = std::find_if(calendars_.begin(), calendars_.end(), [&](const auto& calendar) {
            return calendar && calendar->value.id == description.id;
        });
        if (known != calendars_.end()) {
            Calendar& calendar = **known;
            description.events = calendar.value.events;
            changedAny |= description != calendar.value;
            calendar.value = description;
            kept.push_back(std::move(*known));
            continue;
        }
        auto calendar = std::make_unique<Calendar>();
        calendar->owner = this;
        calendar->serial = ++serial_;
        calendar->source = static_cast<ESource*>(g_object_ref(source));
        calendar->value = description;
        eds().e_cal_client_connect(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                   // Not to wait for the backend to call itself connected: a local
                                   // calendar never does, and any other count is waited out in full.
                                   guint32(-1), cancellable_, clientReady, new Call{this, calendar->serial});
        kept.push_back(std::move(calendar));
        changedAny = true;
    }
    g_list_free_full(sources, g_object_unref);
    // What was not kept was removed or disabled.
    changedAny |=
        std::any_of(calendars_.begin(), calendars_.end(), [](const auto& calendar) { return calendar != nullptr; });
    calendars_ = std::move(kept);
    if (changedAny && state_ == State::ready) emit changed();
}

void EdsCalendarServer::clientReady(GObject*, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    EClient* client = eds().e_cal_client_connect_finish(result, &error);
    Calendar* calendar = call->calendar();
    if (!calendar) {
        if (client) g_object_unref(client);
        g_clear_error(&error);
        return;
    }
    if (!client) {
        if (!wasCancelled(error))
            qCInfo(lcCalendarServer) << "A calendar could not be opened:" << calendar->value.id
                                     << (error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    calendar->client = reinterpret_cast<ECalClient*>(client);
    // Floating times are the user's local time.
    if (ICalTimezone* local = eds().e_cal_util_get_system_timezone())
        eds().e_cal_client_set_default_timezone(calendar->client, local);
    call->server->openView(*calendar);
}

void EdsCalendarServer::openView(Calendar& calendar)
{
    if (!calendar.client) return;
    calendar.dropView();
    eds().e_cal_client_get_view(calendar.client, windowQuery(from_, to_).constData(), cancellable_, viewReady,
                                new Call{this, calendar.serial});
}

void EdsCalendarServer::viewReady(GObject* client, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    ECalClientView* view = nullptr;
    const bool ok = eds().e_cal_client_get_view_finish(reinterpret_cast<ECalClient*>(client), result, &view, &error);
    Calendar* calendar = call->calendar();
    if (!ok || !calendar) {
        if (calendar && !wasCancelled(error))
            qCInfo(lcCalendarServer) << "A calendar's events could not be followed:" << calendar->value.id
                                     << (error ? error->message : "");
        if (view) g_object_unref(view);
        g_clear_error(&error);
        return;
    }
    // A later window's view may have been asked for meanwhile: the last one asked wins.
    calendar->dropView();
    calendar->view = view;
    for (const char* signal : {"objects-added", "objects-modified", "objects-removed", "complete"})
        g_signal_connect(view, signal, G_CALLBACK(viewChanged), calendar);
    eds().e_cal_client_view_start(view, &error);
    if (error) {
        qCInfo(lcCalendarServer) << "A calendar's view did not start:" << error->message;
        g_clear_error(&error);
    }
}

void EdsCalendarServer::viewChanged(ECalClientView*, gpointer, gpointer data)
{
    auto* calendar = static_cast<Calendar*>(data);
    calendar->owner->expand(*calendar);
}

void EdsCalendarServer::expand(Calendar& calendar)
{
    if (calendar.expanding) {
        calendar.expandAgain = true;
        return;
    }
    calendar.expanding = true;
    auto* expansion = new Expansion{{this, calendar.serial}, {}};
    eds().e_cal_client_generate_instances(calendar.client, from_.toSecsSinceEpoch(), to_.toSecsSinceEpoch(),
                                          cancellable_, occurrenceFound, expansion, expansionDone);
}

gboolean EdsCalendarServer::occurrenceFound(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                                            GCancellable*, GError**)
{
    auto* expansion = static_cast<Expansion*>(data);
    // All-day events are no meetings: only timed ones are shown.
    if (eds().i_cal_time_is_date(start)) return TRUE;
    expansion->events.append(eventOf(component, start, end));
    return expansion->events.size() < kMaxOccurrencesPerCalendar;
}

void EdsCalendarServer::expansionDone(gpointer data)
{
    const std::unique_ptr<Expansion> expansion(static_cast<Expansion*>(data));
    Calendar* calendar = expansion->call.calendar();
    if (!calendar) return;
    calendar->expanding = false;
    std::stable_sort(expansion->events.begin(), expansion->events.end(),
                     [](const ServerCalendarEvent& a, const ServerCalendarEvent& b) { return a.start < b.start; });
    EdsCalendarServer* self = expansion->call.server;
    if (expansion->events != calendar->value.events) {
        calendar->value.events = std::move(expansion->events);
        if (self->state_ == State::ready) emit self->changed();
    }
    if (std::exchange(calendar->expandAgain, false)) self->expand(*calendar);
}

}  // namespace

std::unique_ptr<CalendarServer> CalendarServer::create() { return std::make_unique<EdsCalendarServer>(); }
