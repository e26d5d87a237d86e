#include "platform/linux/GDBusNotificationMonitor.h"

#include "platform/linux/Gio.h"
#include "platform/NotificationImage.h"
#include "platform/NotifyPayload.h"

#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kMember = "Notify";
constexpr auto kNotifyRule = "type='method_call',interface='org.freedesktop.Notifications',member='Notify'";
// The answers of the server (the bus matches the name's owner of the moment).
constexpr auto kAnswerRule = "type='method_return',sender='org.freedesktop.Notifications'";
// Who the server is: a Notify call it makes itself passes a post on (GNOME Shell hands each one to
// a helper of its own), and is no post of a program.
constexpr auto kServerRule =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.freedesktop.Notifications'";
// The Notify calls whose answer is awaited; an older one's answer is not waited for.
constexpr std::size_t kAwaitedAnswers = 64;
constexpr int kBecomeMonitorTimeoutMs = 5000;
constexpr int kMostWaitingPictures = 16;

// One thread for every monitor's pictures, kept only while there is work.
QThreadPool& pictureReader()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

}  // namespace

// What the opening thread and the filter share with the monitor: the monitor to wake (cleared,
// under the lock, when it stops or goes) and the connection once it is open.
struct GDBusNotificationMonitor::Link {
    std::mutex mutex;
    GDBusNotificationMonitor* receiver = nullptr;
    GDBusConnection* connection = nullptr;  // owned once open and handed over
    std::atomic<bool> monitoring{false};
    std::atomic<int> waitingPictures{0};
    // The calls whose answers are awaited, oldest first; touched by the filter alone.
    std::deque<QString> awaited;
    // The server's unique name; set before the connection monitors, then by the filter alone.
    QByteArray server;

    // A decoded post, and the end of opening, reach the monitor on its thread later, unless it
    // has let go of this link by then.
    void report(const std::shared_ptr<Link>& self, const PostedNotification& notification)
    {
        post([self, notification](GDBusNotificationMonitor& monitor) { monitor.deliver(self, notification); });
    }
    // The same, once the picture it names by path is read. That happens on the pictures' own
    // thread, never on this one: the bus thread is the whole process's, and a file read there
    // would hold every connection. Posts stay in order; while too many wait, the later ones are
    // reported without reading their pictures.
    void reportWithPicture(const std::shared_ptr<Link>& self, PostedNotification notification)
    {
        const bool wanted = notification.image.isNull() && !notification.imagePath.isEmpty();
        const bool read = wanted && waitingPictures.fetch_add(1) < kMostWaitingPictures;
        if (wanted && !read) --waitingPictures;
        pictureReader().start([self, notification = std::move(notification), read]() mutable {
            if (read) {
                notification.image = NotificationImage::fromFile(notification.imagePath);
                --self->waitingPictures;
            }
            self->report(self, notification);
        });
    }
    // A server's answer naming the id it gave a post. It takes the posts' way, behind the post it
    // answers, so that the monitor knows the post by the time the answer comes.
    void reportAnswer(const std::shared_ptr<Link>& self, const QString& call, quint32 id)
    {
        pictureReader().start([self, call, id] {
            self->post([self, call, id](GDBusNotificationMonitor& monitor) { monitor.deliverAnswer(self, call, id); });
        });
    }
    void reportOpened(const std::shared_ptr<Link>& self)
    {
        post([self, ok = monitoring.load()](GDBusNotificationMonitor& monitor) { monitor.opened(self, ok); });
    }

private:
    template <typename Fn>
    void post(Fn fn)
    {
        const std::lock_guard lock(mutex);
        if (!receiver) return;
        GDBusNotificationMonitor* target = receiver;
        QMetaObject::invokeMethod(
            target, [target, fn = std::move(fn)] { fn(*target); }, Qt::QueuedConnection);
    }
};

namespace {

using LinkPtr = std::shared_ptr<GDBusNotificationMonitor::Link>;

// A call by its sender and serial, as its answer names it by destination and reply serial.
QString callOf(const gchar* sender, guint32 serial)
{
    return QString::fromUtf8(sender ? sender : "") + u' ' + QString::number(serial);
}

GDBusMessage* takeEveryMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data)
{
    if (!incoming) return message;
    const LinkPtr& link = *static_cast<LinkPtr*>(data);
    const GDBusMessageType type = g_dbus_message_get_message_type(message);
    // Until the bus has answered BecomeMonitor, its reply must pass; from then on nothing does.
    if (!link->monitoring && (type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN || type == G_DBUS_MESSAGE_TYPE_ERROR)) {
        return message;
    }
    if (type == G_DBUS_MESSAGE_TYPE_SIGNAL && g_strcmp0(g_dbus_message_get_member(message), "NameOwnerChanged") == 0) {
        GVariant* body = g_dbus_message_get_body(message);
        if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)"))) {
            const gchar* owner = nullptr;
            g_variant_get_child(body, 2, "&s", &owner);
            link->server = QByteArray(owner);
        }
    } else if (type == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
               g_strcmp0(g_dbus_message_get_interface(message), kInterface) == 0 &&
               g_strcmp0(g_dbus_message_get_member(message), kMember) == 0 &&
               g_strcmp0(g_dbus_message_get_path(message), kPath) == 0 &&
               (link->server.isEmpty() || link->server != g_dbus_message_get_sender(message))) {
        if (std::optional<PostedNotification> notification = NotifyPayload::decode(g_dbus_message_get_body(message))) {
            notification->call = callOf(g_dbus_message_get_sender(message), g_dbus_message_get_serial(message));
            if (!(g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED)) {
                link->awaited.push_back(notification->call);
                if (link->awaited.size() > kAwaitedAnswers) link->awaited.pop_front();
            }
            link->reportWithPicture(link, std::move(*notification));
        }
    } else if (type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        const QString call = callOf(g_dbus_message_get_destination(message), g_dbus_message_get_reply_serial(message));
        const auto awaited = std::find(link->awaited.begin(), link->awaited.end(), call);
        GVariant* body = g_dbus_message_get_body(message);
        if (awaited != link->awaited.end() && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) {
            link->awaited.erase(awaited);
            quint32 id = 0;
            g_variant_get(body, "(u)", &id);
            link->reportAnswer(link, call, id);
        }
    }
    g_object_unref(message);
    return nullptr;
}

// Opens a connection to the bus at `address` (the session bus when empty) and makes it a
// monitor of the Notify calls; the connection, or nothing.
GDBusConnection* openMonitor(const QByteArray& address, const LinkPtr& link)
{
    GError* error = nullptr;
    gchar* sessionAddress = address.isEmpty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                                              : g_strdup(address.constData());
    g_clear_error(&error);
    if (!sessionAddress) return nullptr;
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(sessionAddress,
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    g_free(sessionAddress);
    g_clear_error(&error);
    if (!connection) return nullptr;

    // The filter comes first, so no call reaching this connection is ever answered.
    g_dbus_connection_add_filter(connection, takeEveryMessage, new LinkPtr(link),
                                 [](gpointer data) { delete static_cast<LinkPtr*>(data); });
    // The server of the moment, asked while the connection may still ask.
    if (GVariant* owner = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
            g_variant_new("(s)", kInterface), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kBecomeMonitorTimeoutMs,
            nullptr, &error)) {
        const gchar* name = nullptr;
        g_variant_get(owner, "(&s)", &name);
        link->server = QByteArray(name);
        g_variant_unref(owner);
    }
    g_clear_error(&error);
    const gchar* rules[] = {kNotifyRule, kAnswerRule, kServerRule, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
        g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, kBecomeMonitorTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    if (!reply) {
        g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
        g_object_unref(connection);
        return nullptr;
    }
    g_variant_unref(reply);
    link->monitoring = true;
    return connection;
}

void closeConnection(GDBusConnection* connection)
{
    if (!connection) return;
    g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
    g_object_unref(connection);
}

}  // namespace

std::unique_ptr<NotificationMonitor> NotificationMonitor::create()
{
    return std::make_unique<GDBusNotificationMonitor>();
}

GDBusNotificationMonitor::GDBusNotificationMonitor(QString busAddress, QObject* parent)
    : NotificationMonitor(parent)
    , busAddress_(std::move(busAddress))
{
}

GDBusNotificationMonitor::~GDBusNotificationMonitor() { stop(); }

void GDBusNotificationMonitor::start()
{
    const State now = state();
    if (now == State::opening || now == State::listening) return;
    stop();
    auto link = std::make_shared<Link>();
    link->receiver = this;
    link_ = link;
    state_ = State::opening;
    emit stateChanged();
    std::thread([link, address = busAddress_.toUtf8()] {
        GDBusConnection* connection = openMonitor(address, link);
        {
            const std::lock_guard lock(link->mutex);
            // A monitor that stopped meanwhile wants no connection.
            if (link->receiver) {
                link->connection = connection;
                connection = nullptr;
            }
        }
        closeConnection(connection);
        link->reportOpened(link);
    }).detach();
}

void GDBusNotificationMonitor::stop()
{
    if (!link_) return;
    GDBusConnection* connection = nullptr;
    {
        const std::lock_guard lock(link_->mutex);
        link_->receiver = nullptr;
        connection = std::exchange(link_->connection, nullptr);
    }
    closeConnection(connection);
    link_.reset();
    if (state_ != State::stopped) {
        state_ = State::stopped;
        emit stateChanged();
    }
}

NotificationMonitor::State GDBusNotificationMonitor::state() const
{
    if (state_ != State::listening) return state_;
    // The bus may have dropped the connection since; that is seen at the next question.
    const std::lock_guard lock(link_->mutex);
    return link_->connection && !g_dbus_connection_is_closed(link_->connection) ? State::listening : State::failed;
}

void GDBusNotificationMonitor::opened(const std::shared_ptr<Link>& link, bool ok)
{
    if (link != link_) return;
    state_ = ok ? State::listening : State::failed;
    emit stateChanged();
}

void GDBusNotificationMonitor::deliver(const std::shared_ptr<Link>& link, const PostedNotification& notification)
{
    // Posts still queued from a connection that was stopped are not reported; one heard just
    // before the news that the bus made this a monitor is.
    if (link != link_) return;
    emit posted(notification);
}

void GDBusNotificationMonitor::deliverAnswer(const std::shared_ptr<Link>& link, const QString& call, quint32 id)
{
    if (link != link_) return;
    emit answered(call, id);
}
