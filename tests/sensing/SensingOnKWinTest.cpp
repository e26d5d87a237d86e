// The keys and the window in front in a Plasma Wayland session: a real kwin_wayland nested on
// the test's X server, a Wayland-native window in front, keys pressed on the X server that
// KWin's window reads. Skipped where kwin_wayland or python3-gi is missing.
#include "foundation/Scheduler.h"
#include "platform/linux/KGlobalAccelComponent.h"
#include "platform/linux/KGlobalAccelHotKeyGrab.h"
#include "platform/linux/KGlobalAccelModifierKeys.h"
#include "platform/linux/KWinActiveWindow.h"
#include "sensing/HotKeyService.h"
#include "sensing/ModifierChordMonitor.h"

#include "support/NestedKWin.h"
#include "support/PrivateSessionBus.h"
#include "support/PrivateXServer.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusReply>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

constexpr xcb_keysym_t kM = 0x006d;
constexpr xcb_keysym_t kT = 0x0074;
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kSuperL = 0xffeb;

mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

class SensingOnKWin : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!host.isRunning()) GTEST_FAIL() << host.error().toStdString();
        if (!bus.isRunning()) GTEST_FAIL() << bus.error().toStdString();
        kwin = std::make_unique<NestedKWin>(host.displayName(), bus);
        if (kwin->missing()) GTEST_SKIP() << kwin->error().toStdString();
        ASSERT_TRUE(kwin->isRunning()) << kwin->error().toStdString();
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("kwin-test-client"));
        ASSERT_TRUE(client.isConnected());
        // The compositor's window takes the X server's keys while the pointer lies over it.
        pointer.moveTo({NestedKWin::kWidth / 2, NestedKWin::kHeight / 2});
    }
    void TearDown() override
    {
        kwin.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kwin-test-client"));
    }

    // Opens a Wayland-native window, which comes to the front.
    void open(const QString& title, bool fullScreen = false)
    {
        const std::optional<QString> failure = kwin->openWindow(title, fullScreen);
        ASSERT_FALSE(failure) << failure->toStdString();
    }
    std::unique_ptr<KGlobalAccelComponent> component(const QString& name)
    {
        return std::make_unique<KGlobalAccelComponent>(client, name, name);
    }
    void press(xcb_keysym_t keysym)
    {
        const std::optional<xcb_keycode_t> code = keyboard.keycode(keysym);
        ASSERT_TRUE(code);
        keyboard.press(*code);
    }
    void release(xcb_keysym_t keysym)
    {
        const std::optional<xcb_keycode_t> code = keyboard.keycode(keysym);
        ASSERT_TRUE(code);
        keyboard.release(*code);
    }

    PrivateXServer host;
    PrivateSessionBus bus{PrivateSessionBus::Home::temporary};
    XTestKeyboard keyboard{host.displayName()};
    XTestPointer pointer{host.displayName()};
    std::unique_ptr<NestedKWin> kwin;
    QDBusConnection client{QString()};
    RealScheduler scheduler;
};

TEST_F(SensingOnKWin, AltSuperMTypedIntoAWaylandWindowReachesTheHotKeyServiceOncePerPress)
{
    KGlobalAccelHotKeyGrab grab(component("lumeva-test"));
    HotKeyService service(scheduler, &grab);
    int presses = 0;
    QObject::connect(&service, &HotKeyService::transcribeHotKeyPressed, [&] { ++presses; });
    service.start();
    open("front");

    ASSERT_TRUE(keyboard.tap(kM, {kAltL, kSuperL}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 5000));

    // Held past KWin's repeat delay, the key repeats: still one press.
    press(kAltL);
    press(kSuperL);
    press(kM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 2; }, 5000));
    QTest::qWait(1500);
    release(kM);
    release(kSuperL);
    release(kAltL);
    QTest::qWait(300);
    EXPECT_EQ(presses, 2);

    // Another program's action cannot take the key; the first keeps it.
    KGlobalAccelHotKeyGrab other(component("lumeva-other"));
    EXPECT_FALSE(other.grab(HotKeyService::kTranscribeId, HotKeyService::kTranscribeKey));
    ASSERT_TRUE(keyboard.tap(kM, {kAltL, kSuperL}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 3; }, 5000));

    // Stopped, the service gives the key back to the window in front.
    service.stop();
    ASSERT_TRUE(keyboard.tap(kM, {kAltL, kSuperL}));
    QTest::qWait(300);
    EXPECT_EQ(presses, 3);
}

TEST_F(SensingOnKWin, ControlAndAltTappedInAWaylandWindowOpenTheChordUnlessAnotherShortcutTookPart)
{
    KGlobalAccelModifierKeys keys(component("lumeva-test"));
    ModifierChordMonitor monitor(scheduler, &keys);
    int chords = 0;
    QObject::connect(&monitor, &ModifierChordMonitor::chordCompleted, [&] { ++chords; });
    monitor.start();
    open("front");

    // In either order.
    for (const auto& [first, second] : {std::pair{kControlL, kAltL}, std::pair{kAltL, kControlL}}) {
        const int before = chords;
        press(first);
        press(second);
        release(second);
        release(first);
        EXPECT_TRUE(QTest::qWaitFor([&] { return chords == before + 1; }, 5000)) << "first " << first;
    }

    // Held longer than 1.6 s: no chord.
    press(kControlL);
    press(kAltL);
    QTest::qWait(1900);
    release(kAltL);
    release(kControlL);
    QTest::qWait(300);
    EXPECT_EQ(chords, 2);

    // Control+Alt+T, another program's shortcut: no chord.
    KGlobalAccelHotKeyGrab other(component("lumeva-other"));
    ASSERT_TRUE(other.grab(1, HotKey{kT, Qt::ControlModifier | Qt::AltModifier}));
    QSignalSpy otherPresses(&other, &HotKeyGrab::pressed);
    ASSERT_TRUE(keyboard.tap(kT, {kControlL, kAltL}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherPresses.size() == 1; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(chords, 2);
}

TEST_F(SensingOnKWin, TheWaylandWindowInFrontIsReportedWithItsTitleAndFullScreen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString scripts = folder.filePath("lumeva");
    auto front = std::make_unique<KWinActiveWindow>(client, scripts, QStringLiteral("lumeva-test-front"));
    ASSERT_TRUE(front->isAvailable()) << front->error().toStdString();
    QSignalSpy loaded(front.get(), &KWinActiveWindow::loaded);
    ASSERT_TRUE(loaded.wait(5000));
    // Written only for this user, naming this connection.
    const QFileInfo script(scripts + "/front-window.js");
    EXPECT_EQ(modeOf(scripts), 0700u);
    EXPECT_EQ(modeOf(script.filePath()), 0600u);
    EXPECT_EQ(KWinActiveWindow::script(client.baseService()), [&] {
        QFile file(script.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());

    QSignalSpy changed(front.get(), &ActiveWindow::activeWindowChanged);
    open("first window");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(front->title(), QStringLiteral("first window"));
    ASSERT_TRUE(front->identity());
    EXPECT_EQ(front->identity()->wmClass, "lumeva-test-window");
    EXPECT_EQ(front->identity()->processID, kwin->windowProcess());
    EXPECT_EQ(front->windowID(), std::nullopt) << "a Wayland window has no X11 id";
    EXPECT_FALSE(front->frontWindowCoversAScreen());

    QSignalSpy coverage(front.get(), &ActiveWindow::coverageMayHaveChanged);
    open("full screen", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 2 && front->frontWindowCoversAScreen(); }, 5000));
    EXPECT_EQ(front->title(), QStringLiteral("full screen"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !coverage.isEmpty(); }, 1000));

    // A call of another program on the bus is not KWin's report.
    QDBusMessage forged = QDBusMessage::createMethodCall(client.baseService(), KWinActiveWindow::objectPath,
                                                         "com.ardwent.halvern.FrontWindow", "Activated");
    forged << QString("forged") << QString("forged") << 1 << QString("forged") << 0;
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), "kwin-test-other");
    other.call(forged, QDBus::Block, 2000);
    QTest::qWait(100);
    EXPECT_EQ(front->title(), QStringLiteral("full screen"));
    QDBusConnection::disconnectFromBus("kwin-test-other");

    // Gone with the layer: the script from KWin, its file from the folder.
    front.reset();
    EXPECT_FALSE(script.exists());
    QDBusMessage isLoaded =
        QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded");
    isLoaded << QString("lumeva-test-front");
    const QDBusReply<bool> stillLoaded = client.call(isLoaded);
    ASSERT_TRUE(stillLoaded.isValid());
    EXPECT_FALSE(stillLoaded.value());
}

}  // namespace
