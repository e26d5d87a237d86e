#include "platform/linux/BusNotificationMonitor.h"

#include "platform/linux/DBusMessageVariant.h"
#include "platform/NotificationImage.h"
#include "platform/NotifyPayload.h"

#include <QMetaObject>
#include <QThreadPool>

#include <dbus/dbus.h>
#include <glib.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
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

// What the connection's thread and its filter share with the monitor: the monitor to wake
// (cleared, under the lock, when it stops or goes) and the means to end the thread.
struct BusNotificationMonitor::Link {
    Link()
        : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~Link()
    {
        if (wake >= 0) close(wake);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    std::mutex mutex;
    BusNotificationMonitor* receiver = nullptr;
    // Written once the monitor lets go: the connection's thread then closes it and ends.
    const int wake;
    std::atomic<bool> stopped{false};
    std::atomic<bool> monitoring{false};
    // Until the bus drops the connection or the monitor lets go.
    std::atomic<bool> connected{false};
    std::atomic<int> waitingPictures{0};
    // The calls whose answers are awaited, oldest first; touched by the filter alone.
    std::deque<QString> awaited;
    // The server's unique name; set before the connection monitors, then by the filter alone.
    QByteArray server;

    // A decoded post, and the end of opening, reach the monitor on its thread later, unless it
    // has let go of this link by then.
    void report(const std::shared_ptr<Link>& self, const PostedNotification& notification)
    {
        post([self, notification](BusNotificationMonitor& monitor) { monitor.deliver(self, notification); });
    }
    // The same, once the picture it names by path is read. That happens on the pictures' own
    // thread, never on the connection's: a file read there would hold the bus's messages. Posts stay in order; while
    // too many wait, the later ones are reported without reading their pictures.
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
            self->post([self, call, id](BusNotificationMonitor& monitor) { monitor.deliverAnswer(self, call, id); });
        });
    }
    void reportOpened(const std::shared_ptr<Link>& self)
    {
        post([self, ok = monitoring.load()](BusNotificationMonitor& monitor) { monitor.opened(self, ok); });
    }
    void stop()
    {
        stopped = true;
        const std::uint64_t one = 1;
        if (wake >= 0) [[maybe_unused]]
            const ssize_t written = write(wake, &one, sizeof one);
    }

private:
    template <typename Fn>
    void post(Fn fn)
    {
        const std::lock_guard lock(mutex);
        if (!receiver) return;
        BusNotificationMonitor* target = receiver;
        QMetaObject::invokeMethod(
            target, [target, fn = std::move(fn)] { fn(*target); }, Qt::QueuedConnection);
    }
};

namespace {

using LinkPtr = std::shared_ptr<BusNotificationMonitor::Link>;

// A call by its sender and serial, as its answer names it by destination and reply serial.
QString callOf(const char* sender, dbus_uint32_t serial)
{
    return QString::fromUtf8(sender ? sender : "") + u' ' + QString::number(serial);
}

bool equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Every message the connection receives ends here and is held to be handled, so libdbus
// answers no call on the connection's behalf: a monitor that sent anything would be dropped.
DBusHandlerResult takeEveryMessage(DBusConnection*, DBusMessage* message, void* data)
{
    const LinkPtr& self = *static_cast<LinkPtr*>(data);
    BusNotificationMonitor::Link& link = *self;
    const int type = dbus_message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_SIGNAL && equal(dbus_message_get_member(message), "NameOwnerChanged")) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* owner = nullptr;
        if (dbus_message_has_signature(message, "sss") &&
            dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID)) {
            link.server = QByteArray(owner);
        }
    } else if (type == DBUS_MESSAGE_TYPE_METHOD_CALL && equal(dbus_message_get_interface(message), kInterface) &&
               equal(dbus_message_get_member(message), kMember) && equal(dbus_message_get_path(message), kPath) &&
               (link.server.isEmpty() || link.server != dbus_message_get_sender(message))) {
        GVariant* arguments = dbusMessageArguments(message);
        std::optional<PostedNotification> notification = arguments ? NotifyPayload::decode(arguments) : std::nullopt;
        if (arguments) g_variant_unref(arguments);
        if (notification) {
            notification->call = callOf(dbus_message_get_sender(message), dbus_message_get_serial(message));
            if (!dbus_message_get_no_reply(message)) {
                link.awaited.push_back(notification->call);
                if (link.awaited.size() > kAwaitedAnswers) link.awaited.pop_front();
            }
            link.reportWithPicture(self, std::move(*notification));
        }
    } else if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        const QString call = callOf(dbus_message_get_destination(message), dbus_message_get_reply_serial(message));
        const auto awaited = std::find(link.awaited.begin(), link.awaited.end(), call);
        dbus_uint32_t id = 0;
        if (awaited != link.awaited.end() && dbus_message_has_signature(message, "u") &&
            dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
            link.awaited.erase(awaited);
            link.reportAnswer(self, call, id);
        }
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

struct ConnectionClose {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using ConnectionPtr = std::unique_ptr<DBusConnection, ConnectionClose>;

// A call to the bus itself, answered within the monitor's time; the answer, or none.
DBusMessage* askTheBus(DBusConnection* connection, const char* interface, const char* member,
                       const std::function<void(DBusMessageIter*)>& arguments)
{
    DBusMessage* call =
        dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", interface, member);
    if (!call) return nullptr;
    DBusMessageIter iter;
    dbus_message_iter_init_append(call, &iter);
    arguments(&iter);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, kBecomeMonitorTimeoutMs, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    return reply;
}

// Opens a connection to the bus at `address` (the session bus when empty) and makes it a
// monitor of the Notify calls; the connection, or nothing.
ConnectionPtr openMonitor(const QByteArray& address, const LinkPtr& link)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* opened = address.isEmpty() ? dbus_bus_get_private(DBUS_BUS_SESSION, &error)
                                               : dbus_connection_open_private(address.constData(), &error);
    if (opened && !address.isEmpty() && !dbus_bus_register(opened, &error)) {
        dbus_connection_close(opened);
        dbus_connection_unref(opened);
        opened = nullptr;
    }
    dbus_error_free(&error);
    if (!opened) return nullptr;
    ConnectionPtr connection(opened);
    // A bus that goes away ends this connection, never the program.
    dbus_connection_set_exit_on_disconnect(opened, false);
    // Whatever the bus passes on is read, up to the protocol's largest message: one larger than
    // libdbus's own limit would have the connection dropped.
    dbus_connection_set_max_message_size(opened, DBUS_MAXIMUM_MESSAGE_LENGTH);

    // The server of the moment, asked while the connection may still ask.
    if (DBusMessage* owner = askTheBus(opened, DBUS_INTERFACE_DBUS, "GetNameOwner", [](DBusMessageIter* iter) {
            const char* name = kInterface;
            dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &name);
        })) {
        const char* name = nullptr;
        if (dbus_message_get_type(owner) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            dbus_message_get_args(owner, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            link->server = QByteArray(name);
        }
        dbus_message_unref(owner);
    }
    DBusMessage* reply =
        askTheBus(opened, "org.freedesktop.DBus.Monitoring", "BecomeMonitor", [](DBusMessageIter* iter) {
            DBusMessageIter rules;
            dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &rules);
            for (const char* rule : {kNotifyRule, kAnswerRule, kServerRule}) {
                dbus_message_iter_append_basic(&rules, DBUS_TYPE_STRING, &rule);
            }
            dbus_message_iter_close_container(iter, &rules);
            const dbus_uint32_t flags = 0;
            dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &flags);
        });
    const bool monitoring = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    if (reply) dbus_message_unref(reply);
    if (!monitoring) return nullptr;
    // From here on the filter takes every message, so nothing reaching the connection is
    // answered.
    dbus_connection_add_filter(opened, takeEveryMessage, new LinkPtr(link),
                               [](void* data) { delete static_cast<LinkPtr*>(data); });
    link->monitoring = true;
    return connection;
}

// Reads the connection until the bus drops it or the monitor lets go. The thread sleeps in
// poll() between messages.
void listen(DBusConnection* connection, BusNotificationMonitor::Link& link)
{
    int socket = -1;
    if (!dbus_connection_get_unix_fd(connection, &socket)) return;
    while (!link.stopped) {
        while (dbus_connection_dispatch(connection) == DBUS_DISPATCH_DATA_REMAINS) {
            if (link.stopped) return;
        }
        if (!dbus_connection_get_is_connected(connection)) return;
        pollfd watched[] = {{socket, POLLIN, 0}, {link.wake, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents) return;
        // What the socket holds now, without waiting for more; a closed socket ends the
        // connection here, and the loop with it.
        dbus_connection_read_write(connection, 0);
    }
}

}  // namespace

std::unique_ptr<NotificationMonitor> NotificationMonitor::create()
{
    return std::make_unique<BusNotificationMonitor>();
}

BusNotificationMonitor::BusNotificationMonitor(QString busAddress, QObject* parent)
    : NotificationMonitor(parent)
    , busAddress_(std::move(busAddress))
{
}

BusNotificationMonitor::~BusNotificationMonitor() { stop(); }

void BusNotificationMonitor::start()
{
    const State now = state();
    if (now == State::opening || now == State::listening) return;
    stop();
    auto link = std::make_shared<Link>();
    link->receiver = this;
    link_ = link;
    state_ = State::opening;
    emit stateChanged();
    // The thread holds the link, not the monitor: a monitor gone meanwhile only stops it.
    std::thread([link, address = busAddress_.toUtf8()] {
        pthread_setname_np(pthread_self(), "bus monitor");
        ConnectionPtr connection = link->wake >= 0 ? openMonitor(address, link) : nullptr;
        link->connected = connection != nullptr;
        link->reportOpened(link);
        if (connection) listen(connection.get(), *link);
        link->connected = false;
    }).detach();
}

void BusNotificationMonitor::stop()
{
    if (!link_) return;
    {
        const std::lock_guard lock(link_->mutex);
        link_->receiver = nullptr;
    }
    link_->stop();
    link_.reset();
    if (state_ != State::stopped) {
        state_ = State::stopped;
        emit stateChanged();
    }
}

NotificationMonitor::State BusNotificationMonitor::state() const
{
    if (state_ != State::listening) return state_;
    // The bus may have dropped the connection since; that is seen at the next question.
    return link_->connected ? State::listening : State::failed;
}

void BusNotificationMonitor::opened(const std::shared_ptr<Link>& link, bool ok)
{
    if (link != link_) return;
    state_ = ok ? State::listening : State::failed;
    emit stateChanged();
}

void BusNotificationMonitor::deliver(const std::shared_ptr<Link>& link, const PostedNotification& notification)
{
    // Posts still queued from a connection that was stopped are not reported; one heard just
    // before the news that the bus made this a monitor is.
    if (link != link_) return;
    emit posted(notification);
}

void BusNotificationMonitor::deliverAnswer(const std::shared_ptr<Link>& link, const QString& call, quint32 id)
{
    if (link != link_) return;
    emit answered(call, id);
}
