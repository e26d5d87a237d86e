#include "platform/x11/X11WindowKeystrokes.h"

#include "support/ManagedDesktopTest.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

using Afterwards = WindowKeystrokes::Afterwards;
using Press = KeyPressRecorder::Press;

// Keystrokes on a private display under a real window manager. The confirmation's time-out is
// the test's to fire.
class X11WindowKeystrokesTest : public ManagedDesktopTest {
protected:
    void SetUp() override
    {
        ManagedDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        layer.emplace(server.displayName(), [this](double seconds, std::function<void()> fire) {
            EXPECT_EQ(seconds, X11WindowKeystrokes::kConfirmSeconds);
            timeout = std::move(fire);
        });
        ASSERT_TRUE(layer->isAvailable());
        target = open("zoom", u"Zoom Meeting"_qs);
        other = open("XTerm", u"Terminal"_qs);
    }

    // A window that the window manager maps and brings to the front, its key presses recorded.
    xcb_window_t open(const QByteArray& wmClass, const QString& title)
    {
        const xcb_window_t window = openManaged(wmClass, 4242, title);
        bringToFront(window);
        return window;
    }

    // Sends and waits for the answer.
    std::optional<bool> send(const QList<Keystroke>& keys, Afterwards afterwards,
                             WindowKeystrokes::StillValid stillValid = {})
    {
        std::optional<bool> answer;
        layer->send(target, keys, afterwards, std::move(stillValid), [&](bool sent) { answer = sent; });
        EXPECT_FALSE(answer.has_value()) << "answered inside send()";
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        return answer;
    }

    std::optional<X11WindowKeystrokes> layer;
    std::function<void()> timeout;
    xcb_window_t target = XCB_WINDOW_NONE;
    xcb_window_t other = XCB_WINDOW_NONE;
};

TEST_F(X11WindowKeystrokesTest, TypesIntoTheTargetOnceItIsActiveThenGivesTheFrontBack)
{
    ASSERT_EQ(client->activeWindow(), other);
    bool activeWhenAsked = false;
    EXPECT_EQ(send({Keystroke::altPlus('a')}, Afterwards::restorePrevious,
                   [&] {
                       activeWhenAsked = client->activeWindow() == target;
                       return true;
                   }),
              true);
    EXPECT_TRUE(activeWhenAsked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->presses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder->presses, (QList<Press>{{target, XKB_KEY_a, XCB_MOD_MASK_1}}));
    EXPECT_TRUE(frontBecomes(other));

    // A second request while one runs is refused; the first goes on. The target stays in front
    // when asked to.
    std::optional<bool> refused;
    std::optional<bool> sent;
    layer->send(target, {Keystroke::controlPlus('d')}, Afterwards::leaveTargetInFront, {},
                [&](bool answer) { sent = answer; });
    EXPECT_TRUE(layer->isBusy());
    layer->send(target, {Keystroke::altPlus('q')}, Afterwards::restorePrevious, {},
                [&](bool answer) { refused = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent && refused; }, 5000));
    EXPECT_EQ(refused, false);
    EXPECT_EQ(sent, true);
    EXPECT_FALSE(layer->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->presses.size() == 2; }, 5000));
    EXPECT_EQ(recorder->presses.back(), (Press{target, XKB_KEY_d, XCB_MOD_MASK_CONTROL}));
    EXPECT_EQ(client->activeWindow(), target);
}

// A request right after another, while the window manager has not yet given the front back:
// the front is about to be the earlier window again, so the target is asked for once more, and
// the keys never go to the window that gets the front back.
TEST_F(X11WindowKeystrokesTest, ARequestRightAfterAnotherWaitsForTheFrontToBeGivenBack)
{
    ASSERT_EQ(client->activeWindow(), other);
    // The window manager stops once the target is in front: the giving back waits with it.
    EXPECT_EQ(send({Keystroke::altPlus('a')}, Afterwards::restorePrevious,
                   [&] {
                       windowManager->pause();
                       return true;
                   }),
              true);
    std::optional<bool> answer;
    layer->send(target, {Keystroke::controlPlus('e')}, Afterwards::restorePrevious, {},
                [&](bool sent) { answer = sent; });
    // It goes on, and gives the front back before this program's next turn.
    windowManager->resume();
    const QDeadlineTimer handled(1000);
    while (client->activeWindow() == target && !handled.hasExpired()) QThread::msleep(1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(answer, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->presses.size() == 2; }, 5000));
    EXPECT_EQ(recorder->presses,
              (QList<Press>{{target, XKB_KEY_a, XCB_MOD_MASK_1}, {target, XKB_KEY_e, XCB_MOD_MASK_CONTROL}}));
    EXPECT_TRUE(frontBecomes(other));
}

TEST_F(X11WindowKeystrokesTest, NothingIsTypedWhenTheRequestNoLongerHoldsOrIsNotConfirmedInTime)
{
    // A window that closed: the window manager never brings it to the front.
    const xcb_window_t gone = client->create({.wmClass = "zoom", .title = u"Zoom Meeting"_qs});
    client->destroy(gone);
    const struct {
        const char* why;
        xcb_window_t window;
        std::function<void()> meanwhile;  // right after the request
        bool stillValid;
        bool answered;  // a cancelled request is not answered
    } cases[] = {
        {"no longer valid once in front", target, [] {}, false, true},
        {"not confirmed in time", gone, [&] { timeout(); }, true, true},
        {"cancelled", gone, [&] { layer->cancel(); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(frontBecomes(other));
        std::optional<bool> answer;
        layer->send(
            c.window, {Keystroke::altPlus('v')}, Afterwards::leaveTargetInFront, [&] { return c.stillValid; },
            [&](bool sent) { answer = sent; });
        EXPECT_TRUE(layer->isBusy());
        c.meanwhile();
        if (c.answered) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
            EXPECT_EQ(answer, false);
        }
        EXPECT_FALSE(layer->isBusy());
    }
    // The front went back to where it was, and a key typed now is the first the target ever
    // received: the requests above typed nothing.
    EXPECT_TRUE(frontBecomes(other));
    EXPECT_EQ(send({Keystroke::controlPlus('e')}, Afterwards::restorePrevious), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->presses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder->presses, (QList<Press>{{target, XKB_KEY_e, XCB_MOD_MASK_CONTROL}}));
}

TEST_F(X11WindowKeystrokesTest, ARequestThatMustFindItsTargetInFrontNeverActivatesIt)
{
    ASSERT_EQ(client->activeWindow(), other);
    bool asked = false;
    std::optional<bool> answer;
    layer->send(
        target, {Keystroke::controlPlus('t')}, Afterwards::onlyIfAlreadyInFront,
        [&] {
            asked = true;
            return true;
        },
        [&](bool sent) { answer = sent; });
    // Ended at once: no activation to wait for.
    EXPECT_FALSE(layer->isBusy());
    EXPECT_FALSE(answer.has_value()) << "answered inside send()";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(asked);
    EXPECT_EQ(client->activeWindow(), other);

    // In front already: the key goes and the front stays. It is the first key the target received.
    bringToFront(target);
    EXPECT_EQ(send({Keystroke::controlPlus('r')}, Afterwards::onlyIfAlreadyInFront), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->presses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder->presses, (QList<Press>{{target, XKB_KEY_r, XCB_MOD_MASK_CONTROL}}));
    EXPECT_EQ(client->activeWindow(), target);
}

TEST(X11WindowKeystrokesUnavailableTest, NoDisplayAnswersFalseLater)
{
    X11WindowKeystrokes layer(":987654");
    EXPECT_FALSE(layer.isAvailable());
    EXPECT_FALSE(layer.error().isEmpty());
    std::optional<bool> answer;
    layer.send(1, {Keystroke::altPlus('a')}, Afterwards::restorePrevious, {}, [&](bool sent) { answer = sent; });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 1000));
    EXPECT_EQ(answer, false);
}

}  // namespace
