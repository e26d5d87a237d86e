// What KDE's global shortcut service and the app's KWin script send, read as the layers read
// it, and the global shortcut service's absence. The layers on a real kwin_wayland are tested
// in tests/sensing (SensingOnKWin).
#include "platform/linux/KGlobalAccelComponent.h"
#include "platform/linux/KGlobalAccelHotKeyGrab.h"
#include "platform/linux/KWinActiveWindow.h"

#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>

#include <limits>
#include <tuple>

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

TEST(KWinActiveWindowTest, ActivationsNameTheWindowItsProcessAndTitle)
{
    using Front = KWinActiveWindow::Front;
    const auto of = [](const std::optional<Front>& front) {
        return front ? std::optional(std::tuple(front->identity, front->title, front->x11Window)) : std::nullopt;
    };
    const auto expect = [](QString wmClass, QString instance, qint32 pid, QString title, std::uint32_t window) {
        return std::optional(std::tuple(WindowIdentity{wmClass, instance, pid}, title, window));
    };
    const QString longTitle(600, u't');
    const QString longName(2000, u'c');
    const struct {
        QVariantList arguments;
        decltype(expect("", "", 0, "", 0)) front;
    } cases[] = {
        // A Wayland window, then an X11 client's; numbers as integers or doubles.
        {{QString("org.kde.konsole"), QString("konsole"), 4242, QString("~ : bash"), 0},
         expect("org.kde.konsole", "konsole", 4242, "~ : bash", 0)},
        {{QString("firefox"), QString("navigator"), 17.0, QString("Page"), 6291457.0},
         expect("firefox", "navigator", 17, "Page", 6291457)},
        {{QString("xlogo"), QString("xlogo"), uint(0), QString(""), qlonglong(6291458)},
         expect("xlogo", "xlogo", 0, "", 6291458)},
        // Titles cut as X11's are; numbers that are no process or window count as none.
        {{QString("a"), QString("b"), 1, longTitle, 0}, expect("a", "b", 1, longTitle.left(512), 0)},
        {{QString("a"), QString("b"), -5, QString("t"), 1.5}, expect("a", "b", 0, "t", 0)},
        {{QString("a"), QString("b"), 1e12, QString("t"), -1}, expect("a", "b", 0, "t", 0)},
        // Anything else is no report.
        {{QString("a"), QString("b"), 1, QString("t")}, std::nullopt},
        {{QString("a"), QString("b"), QString("1"), QString("t"), 0}, std::nullopt},
        {{QString("a"), QString("b"), std::numeric_limits<double>::quiet_NaN(), QString("t"), 0}, std::nullopt},
        {{longName, QString("b"), 1, QString("t"), 0}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [arguments, front] : cases) EXPECT_EQ(of(KWinActiveWindow::front(arguments)), front);

    EXPECT_EQ(KWinActiveWindow::title({QString("new")}), QStringLiteral("new"));
    EXPECT_EQ(KWinActiveWindow::title({longTitle}), longTitle.left(512));
    EXPECT_EQ(KWinActiveWindow::title({1}), std::nullopt);
    EXPECT_EQ(KWinActiveWindow::title({QString("a"), QString("b")}), std::nullopt);
}

TEST(KWinActiveWindowTest, AFrameFillsItsScreenWithinThreePixels)
{
    const struct {
        QVariantList arguments;
        std::optional<bool> fills;
    } cases[] = {
        {{1512, 982, 1512, 982}, true},
        {{1514.5, 980.0, 1512, 982}, true},
        {{1509, 982, 1512, 982}, false},
        {{1512, 985, 1512, 982}, false},
        {{400, 300, 1512, 982}, false},
        {{0, 0, 0, 0}, false},  // no screen
        {{-1512, 982, 1512, 982}, std::nullopt},
        {{1512, 982, 1512}, std::nullopt},
        {{QString("1512"), 982, 1512, 982}, std::nullopt},
        {{std::numeric_limits<double>::infinity(), 982, 1512, 982}, std::nullopt},
    };
    for (const auto& [arguments, fills] : cases) EXPECT_EQ(KWinActiveWindow::fillsItsScreen(arguments), fills);
}

// The script names the app's connection and nothing else of the outside.
TEST(KWinActiveWindowTest, TheScriptCallsBackTheAppsConnection)
{
    const QByteArray script = KWinActiveWindow::script(":1.42");
    EXPECT_TRUE(script.contains("var service = \":1.42\";"));
    EXPECT_FALSE(script.contains("@SERVICE@"));
    EXPECT_EQ(script.count(":1.42"), 1);
}

}  // namespace
