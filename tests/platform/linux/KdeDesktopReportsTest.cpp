// What KDE's global shortcut service sends, read as the layers read it, and the service's
// absence. The layers on a real kwin_wayland are tested
// in tests/sensing (SensingOnKWin).
#include "platform/linux/KGlobalAccelComponent.h"
#include "platform/linux/KGlobalAccelHotKeyGrab.h"

#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>

namespace {

constexpr std::uint32_t kM = 0x006d;

TEST(KGlobalAccelHotKeyGrabTest, KeysBecomeQtKeyCodesWithTheirModifiers)
{
    const struct {
        HotKey key;
        std::optional<int> code;
    } cases[] = {
        {{kM, Qt::AltModifier | Qt::MetaModifier}, 0x1800004d},  // Alt+Super+M
        {{'M', Qt::ControlModifier | Qt::ShiftModifier}, 0x0600004d},
        {{'1', Qt::NoModifier}, 0x31},
        {{' ', Qt::AltModifier}, 0x08000020},
        {{kM, Qt::AltModifier | Qt::KeypadModifier}, 0x0800004d},  // no modifier a shortcut can't hold
        {{0xffbe /* F1 */, Qt::AltModifier}, std::nullopt},
        {{0xe9 /* é */, Qt::NoModifier}, std::nullopt},
        {{0, Qt::NoModifier}, std::nullopt},
    };
    for (const auto& [key, code] : cases) EXPECT_EQ(KGlobalAccelHotKeyGrab::keyCode(key), code) << key.keysym;
}

TEST(KGlobalAccelHotKeyGrabTest, AutoRepeatsAreNoPresses)
{
    KGlobalAccelHotKeyGrab::Presses presses;
    EXPECT_TRUE(presses.press(10.0));
    // Held: the first repeat comes as a second press, the others as a release and a press together.
    EXPECT_FALSE(presses.press(10.6));
    presses.release(10.6401);
    EXPECT_FALSE(presses.press(10.6403));
    presses.release(10.9);
    // Pressed again by the user.
    EXPECT_TRUE(presses.press(11.0));
    presses.release(11.1);
    EXPECT_TRUE(presses.press(11.1 + KGlobalAccelHotKeyGrab::Presses::kRepeatGap));
}

TEST(KGlobalAccelComponentTest, SignalsNameTheComponentAndTheAction)
{
    using Event = KGlobalAccelComponent::Event;
    const QString longName(2000, u'a');
    const struct {
        QVariantList arguments;
        std::optional<Event> event;
    } cases[] = {
        {{QString("lumeva"), QString("hotkey-1"), qlonglong(0)}, Event{"lumeva", "hotkey-1"}},
        {{QString("lumeva"), QString("hotkey-1"), 17}, Event{"lumeva", "hotkey-1"}},
        {{QString("lumeva"), QString("hotkey-1")}, std::nullopt},
        {{QString("lumeva"), 1, qlonglong(0)}, std::nullopt},
        {{QByteArray("lumeva"), QString("hotkey-1"), qlonglong(0)}, std::nullopt},
        {{longName, QString("hotkey-1"), qlonglong(0)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [arguments, event] : cases) EXPECT_EQ(KGlobalAccelComponent::event(arguments), event);
}

// Without the service on the bus, nothing is taken, the service is not started for the asking,
// and the app is not held.
TEST(KGlobalAccelComponentTest, WithoutTheServiceNoKeyIsTaken)
{
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "kglobalaccel-absent");
        EXPECT_FALSE(KGlobalAccelComponent::isRunning(client));
        KGlobalAccelHotKeyGrab grab(std::make_unique<KGlobalAccelComponent>(client, "lumeva-test", "Lumeva"));
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(grab.grab(1, HotKey{kM, Qt::AltModifier | Qt::MetaModifier}));
        EXPECT_LT(took.elapsed(), 1000);
        EXPECT_FALSE(KGlobalAccelComponent::isRunning(client));
    }
    QDBusConnection::disconnectFromBus("kglobalaccel-absent");
}

}  // namespace
