// Selected tray items dragged out of the island into another program, with real X11 input and
// the desktop's drag-and-drop protocol between two processes.
#include "x11/IslandOnX11.h"

#include "foundation/Haptics.h"
#include "foundation/VirtualScheduler.h"
#include "platform/x11/X11Connection.h"
#include "shell/tray/TrayMultiDragSource.h"
#include "tray/TrayThumbnails.h"

#include <QAbstractNativeEventFilter>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

// Sees the drop target's answers as they reach this program, before Qt handles them: what
// comes after them in the event queue (the button's release) is handled after them.
struct XdndStatusWatch final : QAbstractNativeEventFilter {
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // XdndStatus: data32[1] bit 0 says the target would take a drop.
        if (client->type == status && (client->data.data32[1] & 1) && accepted) accepted->release();
        return false;
    }
    xcb_atom_t status = XCB_ATOM_NONE;
    QSemaphore* accepted = nullptr;
};

constexpr QRect kSourceWindow(100, 100, 200, 200);
constexpr QRect kTargetWindow(700, 300, 400, 300);

class TrayDragOutOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IslandOnX11::xServer())
            GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
        hand.emplace(IslandOnX11::xServer()->displayName());
        ASSERT_TRUE(hand->isOpen());
        hand->moveTo({20, 850});
        Haptics::install(&settings.settings, &haptics);

        signalPath = dir.filePath("over");
        ASSERT_EQ(mkfifo(signalPath.toLocal8Bit().constData(), 0600), 0);
        // Opened for reading and writing, so neither side waits for the other to open it.
        signalFd = ::open(signalPath.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(signalFd, 0);

        window.setGeometry(kSourceWindow);
        window.setWindowFlag(Qt::FramelessWindowHint);
        source = new TrayMultiDragSource(
            thumbnails, [this] { return items; }, [this](bool) { ++clicks; }, [this] { ++dragsDone; }, &window);
        source->setGeometry(0, 0, kSourceWindow.width(), kSourceWindow.height());
        // The hand goes on once the drag runs, and lets go once this program has the other
        // one's answer that it takes the items (or, refused, once the other window saw them).
        QObject::connect(source, &TrayMultiDragSource::dragStarted, [this] { dragging.release(); });
        X11Connection atoms(IslandOnX11::xServer()->displayName());
        statusWatch.status = atoms.atom("XdndStatus");
        statusWatch.accepted = &accepted;
        qApp->installNativeEventFilter(&statusWatch);
        QObject::connect(source, &TrayMultiDragSource::dragFinished, [this](Qt::DropAction action) { ended = action; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished();
        }
        if (signalFd >= 0) ::close(signalFd);
        qApp->removeNativeEventFilter(&statusWatch);
        Haptics::install(nullptr, nullptr);
    }

    void startTarget(const QStringList& extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", IslandOnX11::xServer()->displayName());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        target.setProcessEnvironment(environment);
        const QRect g = kTargetWindow;
        target.start(
            LUMEVA_TRAY_DROP_TARGET,
            QStringList{"--frame", QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()),
                        "--signal", signalPath} +
                extra);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return target.canReadLine() || target.state() == QProcess::NotRunning; }, 10'000));
        ASSERT_EQ(target.readLine().trimmed(), "shown");
    }

    QString file(const QString& name)
    {
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // The user's hand: presses on the selected card, moves past the threshold, and once the
    // drag has begun carries it onto the other window and lets go when that window has
    // answered. Runs beside the event loop, which the drag occupies.
    void dragToTarget()
    {
        const QPoint from = kSourceWindow.topLeft() + QPoint(60, 60);
        const QPoint onto = kTargetWindow.center();
        hand->moveTo(from);
        hand->press(1);
        std::thread user([&] {
            hand->moveTo(from + QPoint(12, 0));
            if (!dragging.tryAcquire(1, 10'000)) {
                hand->release(1);
                return;
            }
            for (int step = 1; step <= 4; ++step) hand->moveTo(from + (onto - from) * step / 4);
            for (int nudge = 1; nudge <= 4; ++nudge) hand->moveTo(onto + QPoint(2 * nudge, 0));
            pollfd over{signalFd, POLLIN, 0};
            seen = ::poll(&over, 1, 10'000) == 1;
            answered = !expectAccepted || accepted.tryAcquire(1, 10'000);
            hand->release(1);
        });
        const bool finished = QTest::qWaitFor([&] { return ended.has_value(); }, 20'000);
        user.join();
        ASSERT_TRUE(finished) << "the drag did not end";
        ASSERT_TRUE(seen) << "the other window never saw the drag";
        ASSERT_TRUE(answered) << "the other window's answer never came";
    }

    QTemporaryDir dir;
    SettingsFixture settings;
    RecordingHaptics haptics;
    VirtualScheduler scheduler;
    TrayThumbnails thumbnails{scheduler};
    std::optional<XTestPointer> hand;
    QString signalPath;
    int signalFd = -1;
    QProcess target;
    QWidget window;
    TrayMultiDragSource* source = nullptr;
    QList<TrayItem> items;
    QSemaphore dragging;
    QSemaphore accepted;
    XdndStatusWatch statusWatch;
    bool expectAccepted = true;
    std::optional<Qt::DropAction> ended;
    bool seen = false;
    bool answered = false;
    int clicks = 0;
    int dragsDone = 0;
};

TrayItem screenshot(const QString& path)
{
    TrayItem item;
    item.id = QUuid::createUuid();
    item.kind = TrayItemKind::screenshot;
    item.filePath = path;
    return item;
}

}  // namespace

TEST_F(TrayDragOutOnX11, ThreeSelectedScreenshotsArriveInOrderAsACopy)
{
    items = {screenshot(file("Screenshot 1.png")), screenshot(file("Screenshot 2.png")),
             screenshot(file("Screenshot 3.png"))};
    startTarget();
    dragToTarget();
    EXPECT_EQ(ended, Qt::CopyAction);

    ASSERT_TRUE(QTest::qWaitFor([&] { return target.state() == QProcess::NotRunning; }, 10'000));
    QStringList received = QString::fromUtf8(target.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(received.size(), 4) << received.join(" | ").toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(received[i], "url " + QUrl::fromLocalFile(*items[i].filePath).toString());
    EXPECT_EQ(received[3], "action copy");

    QTest::qWait(0);
    EXPECT_EQ(dragsDone, 1);
    EXPECT_EQ(haptics.ticks(), 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(TrayDragOutOnX11, ADragTheOtherProgramRefusesEndsWithNothing)
{
    items = {screenshot(file("a.png")), screenshot(file("b.png"))};
    startTarget({"--refuse"});
    expectAccepted = false;
    dragToTarget();
    EXPECT_EQ(ended, Qt::IgnoreAction);
    QTest::qWait(0);
    EXPECT_EQ(dragsDone, 0);
    EXPECT_EQ(haptics.ticks(), 0);
    EXPECT_EQ(clicks, 0);
}
