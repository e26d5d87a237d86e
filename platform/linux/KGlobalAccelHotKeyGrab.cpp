#include "platform/linux/KGlobalAccelHotKeyGrab.h"

#include "platform/SessionType.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcKdeHotKeys, "com.ardwent.halvern.hotkey")

std::unique_ptr<HotKeyGrab> HotKeyGrab::create()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (isWaylandSession() && KGlobalAccelComponent::isRunning(bus)) {
        qCInfo(lcKdeHotKeys) << "global hot keys through the desktop's shortcut service";
        return std::make_unique<KGlobalAccelHotKeyGrab>(std::make_unique<KGlobalAccelComponent>(bus));
    }
    return onX11();
}

bool KGlobalAccelHotKeyGrab::Presses::press(double now)
{
    const bool repeat = down || (releasedAt && now - *releasedAt < kRepeatGap);
    down = true;
    return !repeat;
}

void KGlobalAccelHotKeyGrab::Presses::release(double now)
{
    down = false;
    releasedAt = now;
}

std::optional<int> KGlobalAccelHotKeyGrab::keyCode(const HotKey& key)
{
    std::uint32_t code = key.keysym;
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (code < 0x20 || code > 0x7e) return std::nullopt;
    const Qt::KeyboardModifiers modifiers =
        key.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return int(code) | int(modifiers.toInt());
}

KGlobalAccelHotKeyGrab::KGlobalAccelHotKeyGrab(std::unique_ptr<KGlobalAccelComponent> component,
                                               std::function<double()> now, QObject* parent)
    : HotKeyGrab(parent)
    , component_(std::move(component))
    , now_(now ? std::move(now) : [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    })
{
    connect(component_.get(), &KGlobalAccelComponent::pressed, this, &KGlobalAccelHotKeyGrab::hearPress);
    connect(component_.get(), &KGlobalAccelComponent::released, this, &KGlobalAccelHotKeyGrab::hearRelease);
}

// The service would go on taking the keys from every program after the app is gone.
KGlobalAccelHotKeyGrab::~KGlobalAccelHotKeyGrab()
{
    for (const auto& [id, presses] : held_) component_->release(actionOf(id));
}

QString KGlobalAccelHotKeyGrab::actionOf(int id) { return QStringLiteral("hotkey-%1").arg(id); }

bool KGlobalAccelHotKeyGrab::grab(int id, HotKey key)
{
    ungrab(id);
    const std::optional<int> code = keyCode(key);
    if (!code) {
        qCInfo(lcKdeHotKeys) << "no key code for keysym" << Qt::hex << key.keysym;
        return false;
    }
    const QString action = actionOf(id);
    if (component_->setKeys(action, {*code}) != QList<int>{*code}) {
        qCWarning(lcKdeHotKeys) << "key" << Qt::hex << *code << "is held by another program's shortcut";
        component_->release(action);
        return false;
    }
    held_.emplace(id, Presses{});
    return true;
}

void KGlobalAccelHotKeyGrab::ungrab(int id)
{
    if (held_.erase(id)) component_->release(actionOf(id));
}

void KGlobalAccelHotKeyGrab::hearPress(const QString& action)
{
    for (auto& [id, presses] : held_) {
        if (actionOf(id) != action) continue;
        if (presses.press(now_())) {
            const int pressedId = id;  // the map may change under the signal
            emit pressed(pressedId);
        }
        return;
    }
}

void KGlobalAccelHotKeyGrab::hearRelease(const QString& action)
{
    for (auto& [id, presses] : held_) {
        if (actionOf(id) == action) presses.release(now_());
    }
}
