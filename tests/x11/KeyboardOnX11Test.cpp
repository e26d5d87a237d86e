#include "x11/IslandOnX11.h"

#include "foundation/VirtualScheduler.h"
#include "platform/HotKeyGrab.h"
#include "platform/x11/X11CapsLockSource.h"
#include "platform/x11/X11Connection.h"
#include "sensing/CapsLockMonitor.h"
#include "sensing/HotKeyService.h"
#include "support/XTestKeyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <optional>
#include <vector>

namespace {

constexpr xcb_keysym_t kCapsLock = 0xffe5;
constexpr xcb_keysym_t kM = 0x006d;
constexpr xcb_keysym_t kShiftL = 0xffe1;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kNumLock = 0xff7f;

// The keyboard of the test's X server, where Qt runs, pressed through XTest.
class KeyboardOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IslandOnX11::xServer())
            GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
        keyboard.emplace(IslandOnX11::xServer()->displayName());
        ASSERT_TRUE(keyboard->isOpen());
    }

    // Lets the events of the server reach their readers.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(10);
        }
    }

    // The dictation hot key taken on Qt's connection, and how often it fired.
    struct HotKeys {
        std::unique_ptr<HotKeyGrab> grab = HotKeyGrab::create();
        VirtualScheduler scheduler;
        HotKeyService service{scheduler, grab.get()};
        int transcribes = 0;

        HotKeys()
        {
            QObject::connect(&service, &HotKeyService::transcribeHotKeyPressed, [this] { ++transcribes; });
            service.start();
        }
        int fired()
        {
            settle();
            scheduler.runPending();
            return transcribes;
        }
    };

    std::optional<XTestKeyboard> keyboard;
};

TEST_F(KeyboardOnX11, CapsLockOnAndOffGiveOneChangeEach)
{
    X11CapsLockSource source(IslandOnX11::xServer()->displayName());
    CapsLockMonitor monitor(&source);
    std::vector<bool> changes;
    QObject::connect(&monitor, &OnOffMonitor::switched, [&](bool on) { changes.push_back(on); });
    monitor.start();
    ASSERT_FALSE(monitor.state()) << "Caps Lock left on by an earlier test";

    ASSERT_TRUE(keyboard->tap(kCapsLock));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.empty(); }, 5000));
    ASSERT_TRUE(keyboard->tap(kCapsLock));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() >= 2; }, 5000));
    // Keys that change no lock, and Num Lock on and off, report nothing.
    ASSERT_TRUE(keyboard->tap(kM, {kShiftL}));
    ASSERT_TRUE(keyboard->tap(kNumLock));
    ASSERT_TRUE(keyboard->tap(kNumLock));
    settle();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // A change while stopped is not reported at the next start.
    monitor.stop();
    ASSERT_TRUE(keyboard->tap(kCapsLock));
    monitor.start();
    settle();
    EXPECT_TRUE(monitor.state());
    EXPECT_EQ(changes.size(), 2u);
    ASSERT_TRUE(keyboard->tap(kCapsLock));  // leave it off
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 3; }, 5000));
    EXPECT_FALSE(changes.back());
}

TEST_F(KeyboardOnX11, AltSuperMTriggersAndWithShiftDoesNot)
{
    HotKeys hotKeys;
    ASSERT_TRUE(hotKeys.grab->isAvailable());
    HotKeyService& service = hotKeys.service;
    const auto fired = [&] { return hotKeys.fired(); };

    ASSERT_TRUE(keyboard->tap(kM, {kAltL, kSuperL}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired() == 1; }, 5000));

    ASSERT_TRUE(keyboard->tap(kM, {kAltL, kShiftL, kSuperL}));
    ASSERT_TRUE(keyboard->tap(kM, {kSuperL}));
    ASSERT_TRUE(keyboard->tap(kM, {kAltL}));
    EXPECT_EQ(fired(), 1);

    // The locks do not matter.
    ASSERT_TRUE(keyboard->tap(kCapsLock));
    ASSERT_TRUE(keyboard->tap(kM, {kAltL, kSuperL}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired() == 2; }, 5000));
    ASSERT_TRUE(keyboard->tap(kCapsLock));

    // Stopped, the key goes back to the desktop.
    service.stop();
    ASSERT_TRUE(keyboard->tap(kM, {kAltL, kSuperL}));
    EXPECT_EQ(fired(), 2);
}

// M moves to a keycode of its own, while the hot key is held or while it is let go: the hot key
// is (taken again) there, and the old keycode still counts.
TEST_F(KeyboardOnX11, TheHotKeyFollowsMToItsNewKeycode)
{
    X11Connection other(IslandOnX11::xServer()->displayName());
    ASSERT_TRUE(other.isOpen());
    const xcb_keycode_t spare = 251;
    const auto mapSpare = [&](xcb_keysym_t sym) {
        xcb_change_keyboard_mapping(other.get(), 1, spare, 1, &sym);
        other.flush();
        settle();
    };
    const auto alt = keyboard->keycode(kAltL);
    const auto super = keyboard->keycode(kSuperL);
    ASSERT_TRUE(alt && super);

    for (const bool heldMeanwhile : {true, false}) {
        SCOPED_TRACE(heldMeanwhile ? "held while M moves" : "let go while M moves");
        HotKeys hotKeys;
        if (!heldMeanwhile) hotKeys.service.stop();
        mapSpare(kM);
        if (!heldMeanwhile) hotKeys.service.start();

        keyboard->press(*alt);
        keyboard->press(*super);
        keyboard->press(spare);
        keyboard->release(spare);
        keyboard->release(*super);
        keyboard->release(*alt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hotKeys.fired() == 1; }, 5000));
        ASSERT_TRUE(keyboard->tap(kM, {kAltL, kSuperL}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hotKeys.fired() == 2; }, 5000));
        mapSpare(XCB_NO_SYMBOL);
    }
}

}  // namespace
