// Other programs' windows read over the AT-SPI accessibility bus with Qt's D-Bus, on a thread
// of their own. libatspi is bound to the GLib main loop of the thread that uses it (the GUI
// thread, for dictation), so this reader speaks the bus's protocol itself: a handful of
// methods of org.a11y.atspi.Accessible, Action, Text and Document.
#include "platform/AccessibleApps.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <atomic>
#include <tuple>

namespace {

Q_LOGGING_CATEGORY(lcAccessibleApps, "com.ardwent.halvern.accessibility")

constexpr auto kAccessible = "org.a11y.atspi.Accessible";
constexpr auto kAction = "org.a11y.atspi.Action";
constexpr auto kText = "org.a11y.atspi.Text";
constexpr auto kDocument = "org.a11y.atspi.Document";
constexpr auto kRegistry = "org.a11y.atspi.Registry";
constexpr auto kRootPath = "/org/a11y/atspi/accessible/root";
constexpr auto kNullPath = "/org/a11y/atspi/null";
constexpr auto kEventObject = "org.a11y.atspi.Event.Object";
// The most top-level windows and actions one element may list.
constexpr int kMaxWindows = 64;
constexpr int kMaxActions = 16;
// The events that say a window's tabs or a page's controls may have changed.
const char* const kFollowedEvents[] = {
    "object:state-changed:selected", "object:state-changed:pressed",           "object:state-changed:checked",
    "object:children-changed",       "object:property-change:accessible-name",
};
const char* const kFollowedSignals[] = {"StateChanged", "ChildrenChanged", "PropertyChange"};

struct ElementRef {
    QString service;
    QString path;

    bool isNull() const { return service.isEmpty() || path.isEmpty() || path == QLatin1String(kNullPath); }
    QString text() const { return service + u'|' + path; }
    static ElementRef from(const QString& ref)
    {
        const qsizetype bar = ref.indexOf(u'|');
        if (bar <= 0) return {};
        return {ref.left(bar), ref.mid(bar + 1)};
    }
};

AccessibleNode::Role roleFrom(uint role)
{
    using R = AccessibleNode::Role;
    switch (role) {
    case ATSPI_ROLE_FRAME: return R::frame;
    case ATSPI_ROLE_WINDOW: return R::window;
    case ATSPI_ROLE_DIALOG: return R::dialog;
    case ATSPI_ROLE_FILLER: return R::filler;
    case ATSPI_ROLE_PANEL: return R::panel;
    case ATSPI_ROLE_PAGE_TAB_LIST: return R::pageTabList;
    case ATSPI_ROLE_PAGE_TAB: return R::pageTab;
    case ATSPI_ROLE_ENTRY: return R::entry;
    case ATSPI_ROLE_COMBO_BOX: return R::comboBox;
    case ATSPI_ROLE_DOCUMENT_WEB: return R::documentWeb;
    case ATSPI_ROLE_PUSH_BUTTON: return R::pushButton;
    case ATSPI_ROLE_TOGGLE_BUTTON: return R::toggleButton;
    case ATSPI_ROLE_CHECK_BOX: return R::checkBox;
    case ATSPI_ROLE_STATIC: return R::staticText;
    case ATSPI_ROLE_LABEL: return R::label;
    case ATSPI_ROLE_SECTION: return R::section;
    case ATSPI_ROLE_LINK: return R::link;
    default: return R::other;
    }
}

unsigned statesFrom(const QList<uint>& words)
{
    const auto bit = [&words](int state) {
        const int word = state / 32;
        return word < words.size() && (words[word] & (1u << (state % 32))) != 0;
    };
    const std::pair<int, AccessibleNode::State> table[] = {
        {ATSPI_STATE_ACTIVE, AccessibleNode::active},
        {ATSPI_STATE_SHOWING, AccessibleNode::showing},
        {ATSPI_STATE_SELECTED, AccessibleNode::selected},
        {ATSPI_STATE_PRESSED, AccessibleNode::pressed},
        {ATSPI_STATE_CHECKED, AccessibleNode::checked},
        {ATSPI_STATE_EDITABLE, AccessibleNode::editable},
        {ATSPI_STATE_SINGLE_LINE, AccessibleNode::singleLine},
        {ATSPI_STATE_SUPPORTS_AUTOCOMPLETION, AccessibleNode::autocompletes},
        {ATSPI_STATE_FOCUSED, AccessibleNode::focused},
    };
    unsigned states = 0;
    for (const auto& [state, flag] : table) {
        if (bit(state)) states |= flag;
    }
    return states;
}

// The first argument of a reply, when the reply is one.
std::optional<QVariant> firstArgument(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().constFirst();
}

// An a(so) list of element references; at most `limit` are kept.
QList<ElementRef> refsFrom(const QDBusMessage& reply, int limit)
{
    QList<ElementRef> refs;
    const std::optional<QVariant> value = firstArgument(reply);
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>()) return refs;
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(so)")) return refs;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        if (refs.size() < limit) refs.append({service, path.path()});
    }
    argument.endArray();
    return refs;
}

QList<uint> wordsFrom(const QDBusMessage& reply)
{
    const std::optional<QVariant> value = firstArgument(reply);
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>()) return {};
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("au")) return {};
    QList<uint> words;
    argument >> words;
    return words;
}

QString stringFrom(const QDBusMessage& reply)
{
    std::optional<QVariant> value = firstArgument(reply);
    if (!value) return {};
    if (value->userType() == qMetaTypeId<QDBusVariant>()) value = value->value<QDBusVariant>().variant();
    return value->userType() == QMetaType::QString ? value->toString() : QString();
}

QStringList actionNamesFrom(const QDBusMessage& reply)
{
    QStringList names;
    const std::optional<QVariant> value = firstArgument(reply);
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>()) return names;
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sss)")) return names;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name, description, keys;
        argument.beginStructure();
        argument >> name >> description >> keys;
        argument.endStructure();
        if (names.size() < kMaxActions) names.append(AccessibleApps::cleanText(name, 64));
    }
    argument.endArray();
    return names;
}

QString documentUrlFrom(const QDBusMessage& reply)
{
    const std::optional<QVariant> value = firstArgument(reply);
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>()) return {};
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{ss}")) return {};
    QMap<QString, QString> attributes;
    argument >> attributes;
    for (const char* key : {"DocURL", "URI", "URL"}) {
        const QString url = attributes.value(QLatin1String(key));
        if (!url.isEmpty()) return url;
    }
    return {};
}

// The AT-SPI side, living on the reader's thread.
class Worker final : public QObject {
    Q_OBJECT
public:
    ~Worker() override
    {
        if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    }

    // A change told and not yet taken by the main thread: a burst of events (a page loading)
    // is told once.
    std::atomic<bool> changePending{false};

    AccessibleRead read(const AccessibleApps::ReadRequest& request)
    {
        AccessibleRead result{AccessibleRead::Outcome::unreadable, std::nullopt};
        if (!connectBus()) return {AccessibleRead::Outcome::unavailable, std::nullopt};
        const QDeadlineTimer deadline(AccessibleApps::kBudgetMs * (request.withDocuments ? 2 : 1));
        const std::optional<QString> service = serviceOf(request.processID, deadline);
        if (!service)
            return {deadline.hasExpired() ? AccessibleRead::Outcome::unreadable : AccessibleRead::Outcome::absent,
                    std::nullopt};
        if (request.processID == followed_ && followedService_.isEmpty()) listen(*service, deadline);

        QList<AccessibleNode> windows;
        for (const ElementRef& ref : children({*service, QString::fromLatin1(kRootPath)}, kMaxWindows, deadline)) {
            AccessibleNode window;
            window.ref = ref.text();
            windows.append(std::move(window));
        }
        if (deadline.hasExpired()) return result;
        if (windows.isEmpty()) return {AccessibleRead::Outcome::noTree, std::nullopt};
        std::vector<AccessibleNode*> level;
        for (AccessibleNode& window : windows) level.push_back(&window);
        describe(level, deadline);
        if (deadline.hasExpired()) return result;
        AccessibleNode window;
        int count = 1;
        if (request.allWindows) {
            window.children.assign(windows.cbegin(), windows.cend());
            count = int(windows.size());
            for (AccessibleNode& each : window.children) {
                walk(each, request.withDocuments, count, deadline);
                if (deadline.hasExpired()) break;
            }
        } else {
            window = windows[*AccessibleApps::frontWindow(windows, request.windowTitle)];
            walk(window, request.withDocuments, count, deadline);
        }
        if (deadline.hasExpired()) {
            qCInfo(lcAccessibleApps) << "a window did not answer in time; it reads as unreadable";
            return result;
        }
        // A program on the bus whose windows show nothing inside (a browser started without its
        // accessibility switch) has frames without children.
        const bool shown = request.allWindows
                               ? std::any_of(window.children.cbegin(), window.children.cend(),
                                             [](const AccessibleNode& each) { return !each.children.empty(); })
                               : !window.children.empty();
        if (!shown) return {AccessibleRead::Outcome::noTree, std::nullopt};
        return {AccessibleRead::Outcome::read, std::move(window)};
    }

    bool perform(const QString& ref, const QString& action)
    {
        if (!connectBus()) return false;
        const ElementRef element = ElementRef::from(ref);
        if (element.isNull()) return false;
        const QDeadlineTimer deadline(AccessibleApps::kBudgetMs);
        QStringList names = actionNamesFrom(call(message(element, kAction, "GetActions"), deadline));
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].isEmpty())
                names[i] = AccessibleApps::cleanText(stringFrom(call(actionName(element, i), deadline)), 64);
        }
        const qsizetype index = names.indexOf(action);
        if (index < 0) return false;
        const QDBusMessage done = call(message(element, kAction, "DoAction", {int(index)}), deadline);
        const std::optional<QVariant> value = firstArgument(done);
        return value && value->userType() == QMetaType::Bool && value->toBool();
    }

    void follow(qint64 processID)
    {
        if (processID == followed_) return;
        if (!followedService_.isEmpty()) {
            for (const char* member : kFollowedSignals)
                bus_->disconnect(followedService_, QString(), QLatin1String(kEventObject), QLatin1String(member), this,
                                 SLOT(eventArrived(QDBusMessage)));
            followedService_.clear();
        }
        followed_ = processID;
        if (processID == 0 || !connectBus()) return;
        // A program not on the bus yet (just started, or started again) is listened to once a
        // read finds it there, or once the registry tells that it joined.
        const QDeadlineTimer deadline(AccessibleApps::kBudgetMs);
        if (const std::optional<QString> service = serviceOf(processID, deadline)) {
            listen(*service, deadline);
        } else {
            awaitArrivals();
        }
    }

signals:
    void changed(qint64 processID);

private slots:
    void eventArrived(const QDBusMessage&)
    {
        if (!changePending.exchange(true)) emit changed(followed_);
    }

    // The registry's list of programs changed: the followed program may have joined the bus.
    void applicationsChanged(const QDBusMessage&)
    {
        if (followed_ == 0 || !followedService_.isEmpty()) return;
        const QDeadlineTimer deadline(AccessibleApps::kBudgetMs);
        const std::optional<QString> service = serviceOf(followed_, deadline);
        if (!service) return;
        listen(*service, deadline);
        // What was read of it before it joined is stale.
        if (!changePending.exchange(true)) emit changed(followed_);
    }

private:
    bool connectBus()
    {
        if (bus_ && bus_->isConnected()) return true;
        // A connection that was lost (the bus's launcher started again) is made afresh.
        if (bus_) dropBus();
        QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
        if (address.isEmpty()) {
            QDBusConnection session = QDBusConnection::sessionBus();
            if (!session.isConnected()) return false;
            const QDBusMessage reply = session.call(
                QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                QDBus::Block, AccessibleApps::kBudgetMs);
            address = stringFrom(reply);
        }
        if (address.isEmpty()) {
            qCInfo(lcAccessibleApps) << "no accessibility bus: other programs' windows are not read";
            return false;
        }
        static std::atomic<int> serial{0};
        bus_ = QDBusConnection::connectToBus(address, QStringLiteral("lumeva-accessible-apps-%1").arg(++serial));
        if (bus_->isConnected()) return true;
        qCInfo(lcAccessibleApps).noquote() << "the accessibility bus did not answer:" << bus_->lastError().message();
        // Asked again at the next read: a bus that was not up yet may be by then.
        dropBus();
        return false;
    }

    // Lets go of the connection, and of all that was learnt and asked for over it.
    void dropBus()
    {
        QDBusConnection::disconnectFromBus(bus_->name());
        bus_.reset();
        processes_.clear();
        followedService_.clear();
        eventsRegistered_ = false;
        awaitingArrivals_ = false;
    }

    // Hears the registry tell of programs joining or leaving the bus.
    void awaitArrivals()
    {
        if (awaitingArrivals_) return;
        awaitingArrivals_ =
            bus_->connect(QString::fromLatin1(kRegistry), QString::fromLatin1(kRootPath), QLatin1String(kEventObject),
                          QStringLiteral("ChildrenChanged"), this, SLOT(applicationsChanged(QDBusMessage)));
    }

    // Listens to the events of the program at `service`.
    void listen(const QString& service, const QDeadlineTimer& deadline)
    {
        followedService_ = service;
        registerEvents(deadline);
        for (const char* member : kFollowedSignals)
            bus_->connect(followedService_, QString(), QLatin1String(kEventObject), QLatin1String(member), this,
                          SLOT(eventArrived(QDBusMessage)));
    }

    // Tells the bus's registry which events to pass on: toolkits send only what someone asked
    // for. The registry tells the programs before it answers, so once it has, a question sent
    // to a program reaches it after the news.
    void registerEvents(const QDeadlineTimer& deadline)
    {
        if (eventsRegistered_) return;
        eventsRegistered_ = true;
        std::vector<QDBusPendingCall> calls;
        const int timeout = int(std::max<qint64>(1, deadline.remainingTime()));
        for (const char* event : kFollowedEvents) {
            QDBusMessage registration =
                QDBusMessage::createMethodCall(kRegistry, "/org/a11y/atspi/registry", kRegistry, "RegisterEvent");
            registration << QString::fromLatin1(event);
            calls.push_back(bus_->asyncCall(registration, timeout));
        }
        for (QDBusPendingCall& call : calls) call.waitForFinished();
    }

    static QDBusMessage message(const ElementRef& ref, const char* interface, const char* method,
                                const QVariantList& arguments = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(ref.service, ref.path, QLatin1String(interface), QLatin1String(method));
        message.setArguments(arguments);
        message.setAutoStartService(false);
        return message;
    }

    // An action's own name: some toolkits list their actions with empty localised names.
    static QDBusMessage actionName(const ElementRef& ref, qsizetype index)
    {
        return message(ref, kAction, "GetName", {int(index)});
    }

    static QDBusMessage nameQuery(const ElementRef& ref)
    {
        return message(ref, "org.freedesktop.DBus.Properties", "Get",
                       {QString::fromLatin1(kAccessible), QStringLiteral("Name")});
    }

    QDBusMessage call(const QDBusMessage& message, const QDeadlineTimer& deadline)
    {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return {};
        return bus_->call(message, QDBus::Block, int(left));
    }

    QList<ElementRef> children(const ElementRef& ref, int limit, const QDeadlineTimer& deadline)
    {
        QList<ElementRef> refs = refsFrom(call(message(ref, kAccessible, "GetChildren"), deadline), limit);
        refs.removeIf([](const ElementRef& child) { return child.isNull(); });
        return refs;
    }

    // The bus name of the program with `processID`: the registry's applications are asked
    // for their process, once per name.
    std::optional<QString> serviceOf(qint64 processID, const QDeadlineTimer& deadline)
    {
        if (processID <= 0) return std::nullopt;
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (auto it = processes_.cbegin(); it != processes_.cend(); ++it) {
                if (it.value() == processID) return it.key();
            }
            if (attempt == 1) break;
            const QList<ElementRef> apps =
                children({QString::fromLatin1(kRegistry), QString::fromLatin1(kRootPath)}, 512, deadline);
            QHash<QString, qint64> known;
            for (const ElementRef& app : apps) {
                if (const auto it = processes_.constFind(app.service); it != processes_.cend()) {
                    known.insert(app.service, it.value());
                    continue;
                }
                QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID");
                ask << app.service;
                const std::optional<QVariant> pid = firstArgument(call(ask, deadline));
                if (pid && pid->userType() == QMetaType::UInt) known.insert(app.service, pid->toUInt());
            }
            processes_ = known;
        }
        return std::nullopt;
    }

    // Reads role, states and name of every element of `level` at once, then waits for them all.
    void describe(const std::vector<AccessibleNode*>& level, const QDeadlineTimer& deadline)
    {
        struct Pending {
            QDBusPendingCall role, states, name;
        };
        std::vector<Pending> pending;
        pending.reserve(level.size());
        const int timeout = int(std::max<qint64>(1, deadline.remainingTime()));
        for (AccessibleNode* node : level) {
            const ElementRef ref = ElementRef::from(node->ref);
            pending.push_back({bus_->asyncCall(message(ref, kAccessible, "GetRole"), timeout),
                               bus_->asyncCall(message(ref, kAccessible, "GetState"), timeout),
                               bus_->asyncCall(nameQuery(ref), timeout)});
        }
        for (size_t i = 0; i < level.size(); ++i) {
            Pending& calls = pending[i];
            for (QDBusPendingCall* each : {&calls.role, &calls.states, &calls.name}) each->waitForFinished();
            const std::optional<QVariant> role = firstArgument(calls.role.reply());
            level[i]->role =
                role && role->userType() == QMetaType::UInt ? roleFrom(role->toUInt()) : AccessibleNode::Role::other;
            level[i]->states = statesFrom(wordsFrom(calls.states.reply()));
            level[i]->name = AccessibleApps::cleanText(stringFrom(calls.name.reply()));
        }
    }

    // Reads the elements below `root` level by level, each level's questions sent at once.
    void walk(AccessibleNode& root, bool withDocuments, int& count, const QDeadlineTimer& deadline)
    {
        std::vector<AccessibleNode*> level{&root};
        std::vector<AccessibleNode*> described;  // every element read, for the second pass
        for (int depth = 0; !level.empty() && depth < AccessibleApps::kMaxDepth; ++depth) {
            if (depth > 0) describe(level, deadline);
            if (deadline.hasExpired()) return;
            described.insert(described.end(), level.begin(), level.end());
            std::vector<AccessibleNode*> parents;
            std::vector<QDBusPendingCall> calls;
            const int timeout = int(std::max<qint64>(1, deadline.remainingTime()));
            for (AccessibleNode* node : level) {
                // A page's own elements are read only when asked for.
                if (node->role == AccessibleNode::Role::documentWeb && !withDocuments) continue;
                parents.push_back(node);
                calls.push_back(
                    bus_->asyncCall(message(ElementRef::from(node->ref), kAccessible, "GetChildren"), timeout));
            }
            std::vector<AccessibleNode*> next;
            for (size_t i = 0; i < parents.size(); ++i) {
                calls[i].waitForFinished();
                const int room = AccessibleApps::kMaxElements - count;
                QList<ElementRef> refs = refsFrom(calls[i].reply(), std::max(0, room));
                refs.removeIf([](const ElementRef& child) { return child.isNull(); });
                parents[i]->children.resize(size_t(refs.size()));
                count += int(refs.size());
                for (qsizetype c = 0; c < refs.size(); ++c) parents[i]->children[size_t(c)].ref = refs[c].text();
            }
            // Pointers are taken only once every vector of this level has its final size.
            for (AccessibleNode* parent : parents) {
                for (AccessibleNode& child : parent->children) next.push_back(&child);
            }
            level = std::move(next);
            if (deadline.hasExpired()) return;
        }
        readDetails(described, deadline);
    }

    // Actions, field and button texts and document addresses, for the elements whose rules need them.
    void readDetails(const std::vector<AccessibleNode*>& nodes, const QDeadlineTimer& deadline)
    {
        using R = AccessibleNode::Role;
        struct Pending {
            AccessibleNode* node;
            std::optional<QDBusPendingCall> actions, text, document;
        };
        std::vector<Pending> pending;
        const int timeout = int(std::max<qint64>(1, deadline.remainingTime()));
        for (AccessibleNode* node : nodes) {
            const ElementRef ref = ElementRef::from(node->ref);
            Pending calls{node, {}, {}, {}};
            const bool pressable = node->role == R::pageTab || node->role == R::pushButton ||
                                   node->role == R::toggleButton || node->role == R::checkBox;
            if (pressable) calls.actions = bus_->asyncCall(message(ref, kAction, "GetActions"), timeout);
            if (pressable || node->role == R::entry || node->role == R::comboBox)
                calls.text =
                    bus_->asyncCall(message(ref, kText, "GetText", {0, int(AccessibleApps::kMaxText)}), timeout);
            if (node->role == R::documentWeb)
                calls.document = bus_->asyncCall(message(ref, kDocument, "GetAttributes"), timeout);
            if (calls.actions || calls.text || calls.document) pending.push_back(std::move(calls));
        }
        std::vector<std::tuple<AccessibleNode*, qsizetype, QDBusPendingCall>> names;
        for (Pending& calls : pending) {
            if (calls.actions) {
                calls.actions->waitForFinished();
                calls.node->actions = actionNamesFrom(calls.actions->reply());
                for (qsizetype i = 0; i < calls.node->actions.size(); ++i) {
                    if (calls.node->actions[i].isEmpty())
                        names.emplace_back(calls.node, i,
                                           bus_->asyncCall(actionName(ElementRef::from(calls.node->ref), i), timeout));
                }
            }
            if (calls.text) {
                calls.text->waitForFinished();
                calls.node->text = AccessibleApps::cleanText(stringFrom(calls.text->reply()));
            }
            if (calls.document) {
                calls.document->waitForFinished();
                // An address keeps its characters as they are: only its length is bounded here.
                const QString url = documentUrlFrom(calls.document->reply());
                if (url.size() <= AccessibleApps::kMaxText * 4) calls.node->text = url;
            }
        }
        for (auto& [node, index, call] : names) {
            call.waitForFinished();
            node->actions[index] = AccessibleApps::cleanText(stringFrom(call.reply()), 64);
        }
    }

    std::optional<QDBusConnection> bus_;
    QHash<QString, qint64> processes_;  // bus name to process
    qint64 followed_ = 0;
    QString followedService_;
    bool eventsRegistered_ = false;
    bool awaitingArrivals_ = false;
};

class AtspiAccessibleApps final : public AccessibleApps {
    Q_OBJECT
public:
    AtspiAccessibleApps()
    {
        thread_.setObjectName(QStringLiteral("accessible-apps"));
        worker_ = new Worker;
        worker_->moveToThread(&thread_);
        connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
        connect(
            worker_, &Worker::changed, this,
            [this](qint64 processID) {
                worker_->changePending.store(false);
                emit changed(processID);
            },
            Qt::QueuedConnection);
        thread_.start();
    }

    ~AtspiAccessibleApps() override
    {
        thread_.quit();
        thread_.wait();
    }

    bool isAvailable() const override { return true; }

    void readFrontWindow(const ReadRequest& request, QObject* context, ReadDone done) override
    {
        QPointer<QObject> target(context ? context : this);
        QPointer<AtspiAccessibleApps> self(this);
        QMetaObject::invokeMethod(worker_, [worker = worker_, self, target, request, done = std::move(done)] {
            AccessibleRead result = worker->read(request);
            if (!self) return;
            QMetaObject::invokeMethod(
                self,
                [target, result = std::move(result), done] {
                    if (target && done) done(result);
                },
                Qt::QueuedConnection);
        });
    }

    void perform(const QString& ref, const QString& action, QObject* context, Done done) override
    {
        QPointer<QObject> target(context ? context : this);
        QPointer<AtspiAccessibleApps> self(this);
        QMetaObject::invokeMethod(worker_, [worker = worker_, self, target, ref, action, done = std::move(done)] {
            const bool accepted = worker->perform(ref, action);
            if (!self) return;
            QMetaObject::invokeMethod(
                self,
                [target, accepted, done] {
                    if (target && done) done(accepted);
                },
                Qt::QueuedConnection);
        });
    }

    void follow(qint64 processID) override
    {
        if (processID == followed_) return;
        followed_ = processID;
        QMetaObject::invokeMethod(worker_, [worker = worker_, processID] { worker->follow(processID); });
    }

private:
    QThread thread_;
    Worker* worker_ = nullptr;
    qint64 followed_ = 0;
};

}  // namespace

std::unique_ptr<AccessibleApps> AccessibleApps::create()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")) {
        qCInfo(lcAccessibleApps) << "no session bus: other programs' windows are not read";
        return std::make_unique<UnavailableAccessibleApps>();
    }
    return std::make_unique<AtspiAccessibleApps>();
}

#include "AtspiAccessibleApps.moc"
