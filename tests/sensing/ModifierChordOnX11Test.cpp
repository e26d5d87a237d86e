#include "sensing/ModifierChordMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierKeySource.h"
#include "support/PrivateXServer.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <gtest/gtest.h>

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One step of the test's hands on the private X server's keyboard and mouse.
struct Step {
    enum Kind { down, up, tap, click, wait } kind;
    std::uint32_t what = 0;  // a keysym, or a button
    double seconds = 0;      // for `wait`: virtual time passed
};

Step down(std::uint32_t keysym) { return {Step::down, keysym}; }
Step up(std::uint32_t keysym) { return {Step::up, keysym}; }
Step tap(std::uint32_t keysym) { return {Step::tap, keysym}; }
Step click(std::uint32_t button) { return {Step::click, button}; }
Step wait(double seconds) { return {Step::wait, 0, seconds}; }

class ModifierChordOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<PrivateXServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!server->isRunning()) GTEST_SKIP() << "no private X server: " << server->error().toStdString();
        keyboard.emplace(server->displayName());
        pointer.emplace(server->displayName());
        ASSERT_TRUE(keyboard->isOpen() && pointer->isOpen());
    }

    // Plays `steps` on a fresh source and monitor; the chords that fired. Each press or release of
    // a modifier is awaited before the next step, so the virtual clock moves between real events.
    int chordsFor(const std::vector<Step>& steps)
    {
        X11ModifierKeySource keys(server->displayName());
        VirtualScheduler scheduler;
        ModifierChordMonitor monitor(scheduler, &keys);
        int chords = 0;
        int changes = 0;
        QObject::connect(&monitor, &ModifierChordMonitor::chordCompleted, [&] { ++chords; });
        QObject::connect(&keys, &ModifierKeySource::changed, [&] { ++changes; });
        monitor.start();
        int changesMade = 0;
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::down:
            case Step::up: {
                const std::optional<xcb_keycode_t> code = keyboard->keycode(step.what);
                if (!code) {
                    ADD_FAILURE() << std::hex << "no key gives keysym 0x" << step.what;
                    return -1;
                }
                step.kind == Step::down ? keyboard->press(*code) : keyboard->release(*code);
                ++changesMade;
                if (!QTest::qWaitFor([&] { return changes == changesMade; }, 5000)) {
                    ADD_FAILURE() << "the key's change did not arrive";
                    return -1;
                }
                break;
            }
            case Step::tap:
                if (!keyboard->tap(step.what)) {
                    ADD_FAILURE() << std::hex << "no key gives keysym 0x" << step.what;
                    return -1;
                }
                break;
            case Step::click: pointer->click(static_cast<int>(step.what)); break;
            case Step::wait: scheduler.advance(step.seconds); break;
            }
        }
        EXPECT_EQ(keys.held(), HeldModifierKeys{}) << "the row leaves a key down";
        return chords;
    }

    static inline std::unique_ptr<PrivateXServer> server;
    std::optional<XTestKeyboard> keyboard;
    std::optional<XTestPointer> pointer;
};

TEST_F(ModifierChordOnX11, ChordSequences)
{
    constexpr std::uint32_t ctrl = XKB_KEY_Control_L, alt = XKB_KEY_Alt_L;
    const struct {
        const char* name;
        std::vector<Step> steps;
        int chords;
    } rows[] = {
        {"released within 1.6 s", {down(ctrl), down(alt), wait(1.0), up(ctrl), up(alt)}, 1},
        {"in any order", {down(alt), down(ctrl), up(alt), wait(1.5), up(ctrl)}, 1},
        {"right Control", {down(XKB_KEY_Control_R), down(alt), up(alt), up(XKB_KEY_Control_R)}, 1},
        {"held over 1.6 s", {down(ctrl), down(alt), wait(2.0), up(alt), up(ctrl)}, 0},
        {"with Shift", {down(ctrl), down(alt), down(XKB_KEY_Shift_L), up(XKB_KEY_Shift_L), up(alt), up(ctrl)}, 0},
        {"with Super", {down(ctrl), down(XKB_KEY_Super_L), down(alt), up(alt), up(XKB_KEY_Super_L), up(ctrl)}, 0},
        {"then a letter", {down(ctrl), down(alt), tap(XKB_KEY_a), up(alt), up(ctrl)}, 0},
        {"then a left click", {down(ctrl), down(alt), click(1), up(alt), up(ctrl)}, 0},
        {"then a right click", {down(ctrl), down(alt), click(3), up(alt), up(ctrl)}, 0},
        {"a wheel turn in between", {down(ctrl), down(alt), click(4), click(5), up(alt), up(ctrl)}, 1},
        {"Num Lock in between",
         {down(ctrl), down(alt), tap(XKB_KEY_Num_Lock), tap(XKB_KEY_Num_Lock), up(alt), up(ctrl)},
         1},
        {"Control alone", {down(ctrl), wait(0.2), up(ctrl)}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(chordsFor(row.steps), row.chords);
    }
}

TEST_F(ModifierChordOnX11, AutoRepeatDoesNotRestartTheClock)
{
    // Held past the window while the server repeats the keys: the repeats arm nothing again.
    X11ModifierKeySource keys(server->displayName());
    VirtualScheduler scheduler;
    ModifierChordMonitor monitor(scheduler, &keys);
    int chords = 0;
    int changes = 0;
    QObject::connect(&monitor, &ModifierChordMonitor::chordCompleted, [&] { ++chords; });
    QObject::connect(&keys, &ModifierKeySource::changed, [&] { ++changes; });
    monitor.start();
    const xcb_keycode_t ctrl = *keyboard->keycode(XKB_KEY_Control_L);
    const xcb_keycode_t alt = *keyboard->keycode(XKB_KEY_Alt_L);
    keyboard->press(ctrl);
    keyboard->press(alt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000));
    scheduler.advance(2.0);
    // Presses of keys already down, as a repeating keyboard sends them.
    for (int i = 0; i < 3; ++i) keyboard->press(alt);
    keyboard->release(alt);
    keyboard->release(ctrl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 4; }, 5000));
    EXPECT_EQ(chords, 0);
}

TEST_F(ModifierChordOnX11, AKeyRemappedToControlCountsAsControl)
{
    X11ModifierKeySource keys(server->displayName());
    VirtualScheduler scheduler;
    ModifierChordMonitor monitor(scheduler, &keys);
    int chords = 0;
    int changes = 0;
    int interruptions = 0;
    QObject::connect(&monitor, &ModifierChordMonitor::chordCompleted, [&] { ++chords; });
    QObject::connect(&keys, &ModifierKeySource::changed, [&] { ++changes; });
    QObject::connect(&keys, &ModifierKeySource::interrupted, [&] { ++interruptions; });
    monitor.start();

    // Another program makes a spare key a Control key; the server's order brings the new mapping
    // to the source before the key's first press.
    X11Connection other(server->displayName());
    ASSERT_TRUE(other.isOpen());
    const xcb_keycode_t spare = 250;
    const auto mapSpare = [&](xcb_keysym_t sym) {
        xcb_change_keyboard_mapping(other.get(), 1, spare, 1, &sym);
        other.sync();
    };
    mapSpare(XKB_KEY_Control_L);
    const xcb_keycode_t alt = *keyboard->keycode(XKB_KEY_Alt_L);
    keyboard->press(spare);
    keyboard->press(alt);
    keyboard->release(spare);
    keyboard->release(alt);
    const bool arrived = QTest::qWaitFor([&] { return changes == 4 || interruptions > 0; }, 5000);
    mapSpare(XCB_NO_SYMBOL);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(interruptions, 0) << "the spare key was still read with the old mapping";
    EXPECT_EQ(chords, 1);
}

}  // namespace
