#include "app/AppBus.h"

#include "app/AppLog.h"
#include "app/LaunchArguments.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

const QString AppBus::serviceName = QStringLiteral("com.ardwent.halvern");
const QString AppBus::objectPath = QStringLiteral("/com/ardwent/halvern");
const QString AppBus::interfaceName = QStringLiteral("com.ardwent.halvern.App");

namespace {
// How long a later launch waits for the running instance to take its arguments.
constexpr int forwardTimeoutMs = 5000;
}  // namespace

AppBus::AppBus(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
{
    if (!connection_.isConnected()) return;
    registered_ = connection_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!registered_) qCWarning(lcApp) << "could not serve" << objectPath << "on the session bus";
}

AppBus::~AppBus()
{
    if (registered_) connection_.unregisterObject(objectPath);
}

AppBus::Claim AppBus::claim(bool waitInLine)
{
    if (!connection_.isConnected() || !registered_) return Claim::unavailable;
    // In line, the name comes with the bus's signal, heard from before the request so that an
    // instance quitting in between is not missed. A launch that does not wait never needs it, and
    // the subscription is a round trip to the bus's thread before the island's first frame.
    if (waitInLine && !followsName_) {
        followsName_ = true;
        connect(connection_.interface(), &QDBusConnectionInterface::serviceRegistered, this,
                [this](const QString& name) {
                    if (name == serviceName) emit nameAcquired();
                });
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        serviceName, waitInLine ? QDBusConnectionInterface::QueueService : QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcApp) << "the session bus refused the name" << serviceName << reply.error().message();
        return Claim::unavailable;
    }
    switch (reply.value()) {
    case QDBusConnectionInterface::ServiceRegistered: return Claim::owner;
    case QDBusConnectionInterface::ServiceQueued: return Claim::queued;
    case QDBusConnectionInterface::ServiceNotRegistered: return Claim::taken;
    }
    return Claim::unavailable;
}

void AppBus::release()
{
    if (connection_.isConnected()) connection_.interface()->unregisterService(serviceName);
}

void AppBus::forwardLaunch(const QStringList& arguments, std::function<void(bool delivered)> done)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Activate"));
    call << arguments;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, forwardTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const bool delivered = !w->isError();
        if (!delivered) qCWarning(lcApp) << "the running instance did not take the launch:" << w->error().message();
        done(delivered);
    });
}

void AppBus::Activate(const QStringList& arguments) { emit launchRequested(arguments); }

std::optional<QString> AppBus::requestedPage(const QVariantList& arguments)
{
    if (arguments.size() != 1) return std::nullopt;
    QVariant page = arguments.front();
    if (page.userType() == qMetaTypeId<QDBusVariant>()) {
        page = qvariant_cast<QDBusVariant>(page).variant();
    }
    if (page.typeId() != QMetaType::QString || page.toString().isEmpty()) return std::nullopt;
    return page.toString();
}

void AppBus::OpenSettings(const QDBusMessage& call) { emit openSettingsRequested(requestedPage(call.arguments())); }

std::optional<OnboardingCommand> parseOnboardingCommand(QStringView text)
{
    if (text == u"finish") return OnboardingCommand::finish();
    const std::optional<long long> raw = parseDecimalInteger(text);
    if (!raw) return std::nullopt;
    const std::optional<OnboardingStep> step = onboardingStepFromRaw(*raw);
    if (!step) return std::nullopt;
    return OnboardingCommand::show(*step);
}

std::optional<::OnboardingCommand> AppBus::onboardingCommand(const QVariantList& arguments)
{
    if (arguments.size() != 1) return std::nullopt;
    QVariant value = arguments.front();
    if (value.userType() == qMetaTypeId<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return parseOnboardingCommand(value.toString());
}

void AppBus::OnboardingCommand(const QDBusMessage& call)
{
    if (const std::optional<::OnboardingCommand> command = onboardingCommand(call.arguments())) {
        emit onboardingCommandReceived(*command);
    }
}
