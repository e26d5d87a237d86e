#include "platform/linux/KGlobalAccelModifierKeys.h"

#include "platform/SessionType.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKdeChord, "com.ardwent.halvern.chord")

const QString KGlobalAccelModifierKeys::altAction = QStringLiteral("chord-alt");
const QString KGlobalAccelModifierKeys::controlAction = QStringLiteral("chord-control");
const int KGlobalAccelModifierKeys::altKey = int(Qt::ControlModifier | Qt::AltModifier) | Qt::Key_Alt;
const int KGlobalAccelModifierKeys::controlKey = int(Qt::ControlModifier | Qt::AltModifier) | Qt::Key_Control;

std::unique_ptr<ModifierKeySource> ModifierKeySource::create(const QByteArray& displayName)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (isWaylandSession() && KGlobalAccelComponent::isRunning(bus)) {
        qCInfo(lcKdeChord) << "the Control and Alt chord through the desktop's shortcut service";
        return std::make_unique<KGlobalAccelModifierKeys>(std::make_unique<KGlobalAccelComponent>(bus));
    }
    return onX11(displayName);
}

KGlobalAccelModifierKeys::KGlobalAccelModifierKeys(std::unique_ptr<KGlobalAccelComponent> component, QObject* parent)
    : ModifierKeySource(parent)
    , component_(std::move(component))
{
    release_.setSingleShot(true);
    release_.setInterval(kReleaseGraceMs);
    connect(&release_, &QTimer::timeout, this, [this] { emit changed(HeldModifierKeys{}); });
    connect(component_.get(), &KGlobalAccelComponent::pressed, this, [this](const QString& action) {
        if (!taken_.contains(action)) {
            emit interrupted();
            return;
        }
        // Tapped again before the last release was told: that tap ended first.
        if (release_.isActive()) {
            release_.stop();
            emit changed(HeldModifierKeys{});
        }
        emit changed(HeldModifierKeys{.control = true, .option = true});
    });
    connect(component_.get(), &KGlobalAccelComponent::released, this, [this](const QString& action) {
        if (taken_.contains(action) && !release_.isActive()) release_.start();
    });
    connect(component_.get(), &KGlobalAccelComponent::pressedElsewhere, this, &ModifierKeySource::interrupted);
}

KGlobalAccelModifierKeys::~KGlobalAccelModifierKeys() { unwatch(); }

bool KGlobalAccelModifierKeys::watch()
{
    if (!taken_.isEmpty()) return true;
    for (const auto& [action, key] : {std::pair{altAction, altKey}, std::pair{controlAction, controlKey}}) {
        if (component_->setKeys(action, {key}) == QList<int>{key}) {
            taken_.append(action);
        } else {
            qCWarning(lcKdeChord).noquote() << "the chord's" << action << "key is held by another program's shortcut";
            component_->release(action);
        }
    }
    return !taken_.isEmpty();
}

void KGlobalAccelModifierKeys::unwatch()
{
    for (const QString& action : std::as_const(taken_)) component_->release(action);
    taken_.clear();
}
