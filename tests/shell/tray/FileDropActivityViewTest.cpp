#include "shell/tray/FileDropActivityView.h"
#include "shell/kit/IslandLabel.h"
#include "shell/tray/UploadActivityView.h"
#include "tray/CloudShareService.h"

#include "core/AppServices.h"
#include "shell/kit/CardButton.h"
#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "shell/kit/IslandTheme.h"
#include "shell/PaintCounter.h"
#include "platform/linux/DeviceLinks.h"
#include "platform/linux/GSConnectDevices.h"
#include "platform/linux/KdeConnectDevices.h"
#include "support/AppModelHarness.h"
#include "support/ShownRoot.h"
#include "support/DBusMock.h"
#include "support/PassFrames.h"
#include "support/PrivateSessionBus.h"
#include "tray/TrayStore.h"
#include "tray/TrayThumbnails.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using island::IslandActivity;
using island::IslandPresentation;
using Zone = FileDropController::Zone;

namespace {

TEST(DropZoneRules, WhileOneZoneIsLitTheOthersRecede)
{
    const std::optional<Zone> none;
    struct Row {
        std::optional<Zone> active, absorbing;
        Zone kind;
        bool lit, receded;
    };
    const Row rows[] = {
        {none, none, Zone::tray, false, false},
        {Zone::tray, none, Zone::tray, true, false},
        {Zone::tray, none, Zone::airDrop, false, true},
        {none, Zone::link, Zone::link, true, false},
        {none, Zone::link, Zone::tray, false, true},
        {Zone::airDrop, Zone::link, Zone::link, true, false},  // absorbing while the next drag is elsewhere
        {Zone::airDrop, Zone::link, Zone::tray, false, true},
    };
    for (const Row& row : rows) {
        const DropZoneFlags flags = dropZoneFlags(row.kind, row.active, row.absorbing);
        EXPECT_EQ(flags.lit, row.lit) << int(row.kind) << " active " << row.active.has_value();
        EXPECT_EQ(flags.receded, row.receded) << int(row.kind) << " active " << row.active.has_value();
    }
}

TEST(DropZoneRules, EachStateHasItsOwnLook)
{
    const DropZoneSpec tray = dropZoneSpecs()[2];
    struct Row {
        const char* name;
        DropZoneFlags flags;
        double fillAlpha, scale, opacity;
        bool dashed, glows;
    };
    const Row rows[] = {
        {"resting", {}, 0.04, 1, 1, true, false},
        {"under the drag", {.active = true, .lit = true}, 0.14, 1.08, 1, false, true},
        {"absorbing", {.absorbing = true, .lit = true}, 0.32, 1.16, 1, false, true},
        {"receded", {.receded = true}, 0.04, 0.96, 0.55, true, false},
    };
    for (const Row& row : rows) {
        const DropZoneLook look = dropZoneLook(tray, row.flags);
        EXPECT_NEAR(look.fill.alphaF(), row.fillAlpha, 0.01) << row.name;
        EXPECT_DOUBLE_EQ(look.scale, row.scale) << row.name;
        EXPECT_DOUBLE_EQ(look.opacity, row.opacity) << row.name;
        EXPECT_EQ(look.dashed, row.dashed) << row.name;
        EXPECT_EQ(look.glow.alpha() > 0, row.glows) << row.name;
        EXPECT_EQ(look.symbolColour == tray.tint, row.flags.lit) << row.name;
    }
    // The link's white tint is itself faint: its lit fill is fainter still.
    EXPECT_NEAR(dropZoneLook(dropZoneSpecs()[1], {.absorbing = true, .lit = true}).fill.alphaF(), 0.85 * 0.32, 0.01);
}

TEST(FileDropSummary, NamesOneFileCountsSeveralAndAddsWhatCanBeRead)
{
    QTemporaryDir dir;
    const auto file = [&](const QString& name, int bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return QUrl::fromLocalFile(f.fileName());
    };
    const QUrl report = file("report.pdf", 2400);
    const QUrl notes = file("notes\n.txt", 600);
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos"));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath("photos"));
    const QUrl gone = QUrl::fromLocalFile(dir.filePath("gone.pdf"));

    EXPECT_EQ(fileDropSummary({}), "Release on a target, or anywhere here to choose");
    EXPECT_EQ(fileDropSummary({report}), "report.pdf · 2 KB");
    EXPECT_EQ(fileDropSummary({notes}), QString::fromUtf16(u"notes \u21B5 .txt · 600 bytes"))
        << "a name from elsewhere stays on one line";
    EXPECT_EQ(fileDropSummary({file(QStringLiteral("invoice\u202Efdp.exe"), 600)}),
              QStringLiteral("invoice\\u{202E}fdp.exe · 600 bytes"))
        << "an override shows, and turns nothing round";
    EXPECT_EQ(fileDropSummary({report, notes, folder, gone}), "4 files · 3 KB")
        << "a folder and a file that is gone count nothing";
    EXPECT_EQ(fileDropSummary({gone}), "gone.pdf · 0 bytes");
}

// Files left out for names that are no UTF-8 are told by name, or counted where the name does not
// fit; the count is cut at its end, never in its middle.
TEST(FileDropSummary, FilesLeftOutForTheirNamesAreToldAndWhy)
{
    const QFont font = IslandLabel::font(11, QFont::Normal);
    const QStringList one{QStringLiteral("caf\\xE9.txt")};
    EXPECT_EQ(unnamedFilesText({}, font, 400), QString());
    EXPECT_EQ(unnamedFilesText(one, font, 1000),
              QStringLiteral("caf\\xE9.txt can't be taken: its name is not valid UTF-8"));
    const QStringList long_{QString(120, u'n') + QStringLiteral("\\xE9")};
    EXPECT_EQ(unnamedFilesText(long_, font, 1000),
              QStringLiteral("1 file can't be taken: its name is not valid UTF-8"));
    EXPECT_EQ(unnamedFilesText({QStringLiteral("a\\xFF"), QStringLiteral("b\\xFF")}, font, 1000),
              QStringLiteral("2 files can't be taken: their names are not valid UTF-8"));
    EXPECT_TRUE(unnamedFilesText(one, font, 120).startsWith(QStringLiteral("1 file can't")));
}

TEST(ThumbStack, ThreeTilesThenACount)
{
    EXPECT_EQ(ThumbStack::moreLabel(3), "");
    EXPECT_EQ(ThumbStack::moreLabel(5), "+2");
    EXPECT_EQ((std::array{ThumbStack::rotation(0), ThumbStack::rotation(1), ThumbStack::rotation(2)}),
              (std::array{0.0, 6.0, -5.0}));
}

// The card in the island's root view, as the panel shows it, with drags played on the root. A
// device is in reach unless another device link is given, and a Drive client is in the settings.
class FileDropActivityViewTest : public ::testing::Test {
protected:
    explicit FileDropActivityViewTest(NearbyDevices* nearby = nullptr)
        : harness_(std::make_unique<AppModelHarness>(HarnessSources{.nearby = nearby}))
        , h(*harness_)
    {
        if (!nearby) h.nearby.setDevices({{"pixel_7", "Pixel 7"}});
        giveDriveClient(true);
        showRoot(h, motion, root);
        settle();
    }

    void settle() { passFrames(h, 1.5); }

    void giveDriveClient(bool given)
    {
        h.settings.setCloudShareClientID(given ? QStringLiteral("1234-test.apps.googleusercontent.com") : QString());
        h.settings.setCloudShareClientSecret(given ? QStringLiteral("GOCSPX-test") : QString());
    }

    QUrl file(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(f.fileName());
    }

    FileDropActivityView* card() const
    {
        for (FileDropActivityView* view : root->findChildren<FileDropActivityView*>())
            if (view->isVisible()) return view;
        return nullptr;
    }

    // A drag of `files` moved to a point of the island; `entering` when it comes onto the view.
    void dragTo(QPointF inIsland, const QList<QUrl>& files, bool entering = false)
    {
        QMimeData mime;
        mime.setUrls(files);
        const QPoint at = (root->islandRect().topLeft() + inIsland).toPoint();
        if (entering) {
            QDragEnterEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(root.get(), &event);
            return;
        }
        QDragMoveEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(root.get(), &event);
    }
    void dropAt(QPointF inIsland, const QList<QUrl>& files)
    {
        QMimeData mime;
        mime.setUrls(files);
        QDropEvent event(root->islandRect().topLeft() + inIsland, Qt::CopyAction, &mime, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(root.get(), &event);
    }
    // Opens the card with a drag of `files` over the middle of the island.
    void openWithDrag(const QList<QUrl>& files)
    {
        dragTo(root->islandRect().center() - root->islandRect().topLeft(), files, true);
        settle();
        ASSERT_NE(card(), nullptr);
    }

    std::unique_ptr<AppModelHarness> harness_;
    AppModelHarness& h;
    QTemporaryDir dir;
    std::unique_ptr<IslandMotion> motion;
    std::unique_ptr<IslandRootView> root;
};

// KDE Connect's daemon, played by python3-dbusmock on a private session bus, and the app's
// link to it; the daemon is started by the test.
struct KdeConnectOnBus {
    KdeConnectOnBus()
        : client(QDBusConnection::connectToBus(bus.address(), "kdeconnect-client"))
        , devices(client)
    {
    }
    ~KdeConnectOnBus()
    {
        stopDBusMock(daemon);
        QDBusConnection::disconnectFromBus("kdeconnect-client");
    }
    DBusMockStart startDaemon()
    {
        return startDBusMock(daemon, bus.address(), KdeConnectDevices::service,
                             {"--template", QStringLiteral(LUMEVA_TEST_DATA "/../support/dbusmock/kdeconnect.py")},
                             client);
    }
    QDBusMessage mockCall(const QString& path, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(KdeConnectDevices::service, path, "org.freedesktop.DBus.Mock", method);
        call.setArguments(arguments);
        return client.call(call);
    }
    // The URLs the device's share plugin was asked to send, each call's in order.
    QStringList sharedTo(const QString& id)
    {
        QStringList urls;
        for (const QVariantList& call : mockMethodCalls(client, KdeConnectDevices::service,
                                                        "/modules/kdeconnect/devices/" + id + "/share", "shareUrls"))
            urls += qdbus_cast<QStringList>(call.value(0));
        return urls;
    }

    PrivateSessionBus bus;
    QDBusConnection client;
    KdeConnectDevices devices;
    QProcess daemon;
};

class SendToDeviceOnBus : private KdeConnectOnBus, public FileDropActivityViewTest {
protected:
    SendToDeviceOnBus()
        : FileDropActivityViewTest(&devices)
    {
    }
    using KdeConnectOnBus::bus;
    using KdeConnectOnBus::devices;
    using KdeConnectOnBus::mockCall;
    using KdeConnectOnBus::sharedTo;
    using KdeConnectOnBus::startDaemon;
    // Lets the bus's messages in until `done` holds, the island's clock at rest.
    bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
};

// GSConnect played by python3-dbusmock on a private session bus, and the desktop's device links
// as the app makes them: KDE Connect's, whose daemon does not run, then GSConnect's.
struct GSConnectOnBus {
    GSConnectOnBus()
        : client(QDBusConnection::connectToBus(bus.address(), "gsconnect-client"))
        , devices(bothLinks(client))
    {
    }
    ~GSConnectOnBus()
    {
        stopDBusMock(daemon);
        QDBusConnection::disconnectFromBus("gsconnect-client");
    }
    static std::vector<std::unique_ptr<NearbyDevices>> bothLinks(const QDBusConnection& client)
    {
        std::vector<std::unique_ptr<NearbyDevices>> links;
        links.push_back(std::make_unique<KdeConnectDevices>(client));
        links.push_back(std::make_unique<GSConnectDevices>(client));
        return links;
    }
    DBusMockStart startDaemon()
    {
        return startDBusMock(daemon, bus.address(), GSConnectDevices::service,
                             {"--template", QStringLiteral(LUMEVA_TEST_DATA "/../support/dbusmock/gsconnect.py")},
                             client);
    }
    QDBusMessage mockCall(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(GSConnectDevices::service, GSConnectDevices::root,
                                                           "org.freedesktop.DBus.Mock", method);
        call.setArguments(arguments);
        return client.call(call);
    }
    // The files the device was asked to send, in order.
    QStringList sharedTo(const QString& id)
    {
        return mockCall("SharedFiles", {id}).arguments().value(0).toStringList();
    }

    PrivateSessionBus bus;
    QDBusConnection client;
    DeviceLinks devices;
    QProcess daemon;
};

class SendThroughGSConnect : private GSConnectOnBus, public FileDropActivityViewTest {
protected:
    SendThroughGSConnect()
        : FileDropActivityViewTest(&devices)
    {
    }
    using GSConnectOnBus::bus;
    using GSConnectOnBus::mockCall;
    using GSConnectOnBus::sharedTo;
    using GSConnectOnBus::startDaemon;
    bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
};

}  // namespace

TEST_F(FileDropActivityViewTest, TheZonesTellWhereTheyAreAndTheDragLightsTheOneUnderIt)
{
    // From another card: the file-drop card is built as the activity changes, a moment before
    // the island presents it.
    h.model.select(IslandActivity::home);
    settle();
    const QList<QUrl> files{file("report.pdf")};
    openWithDrag(files);
    ASSERT_NE(card(), nullptr);
    FileDropActivityView& view = *card();
    EXPECT_EQ(view.title(), "Drop to…");
    EXPECT_EQ(view.summary(), "report.pdf · 0 bytes");

    // Each zone's frame is where it lies on the island.
    const auto& frames = h.model.drops().zoneFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Zone kind = view.zones()[i].spec().kind;
        const QRectF expected = QRectF(view.mapTo(root.get(), view.zoneRect(i).topLeft()), view.zoneRect(i).size())
                                    .translated(-root->islandRect().topLeft());
        EXPECT_LT((frames.at(kind).topLeft() - expected.topLeft()).manhattanLength(), 1.0) << i;
        EXPECT_EQ(frames.at(kind).size(), QSizeF(view.zoneRect(i).size())) << i;
        EXPECT_TRUE(QRectF(QPointF(), root->islandRect().size()).contains(frames.at(kind))) << i;
    }

    // From AirDrop straight to Tray: Tray lights, the others recede, and both symbols bounce.
    dragTo(frames.at(Zone::airDrop).center(), files);
    EXPECT_EQ(h.model.drops().activeZone(), Zone::airDrop);
    const auto bounces = [&] {
        return std::array{view.zones()[0].bounces(), view.zones()[1].bounces(), view.zones()[2].bounces()};
    };
    const std::array before = bounces();
    dragTo(frames.at(Zone::tray).center(), files);
    EXPECT_EQ(h.model.drops().activeZone(), Zone::tray);
    EXPECT_TRUE(view.zones()[2].flags().lit);
    EXPECT_TRUE(view.zones()[0].flags().receded && view.zones()[1].flags().receded);
    EXPECT_EQ(bounces(), (std::array{before[0] + 1, before[1], before[2] + 1}));

    // Let go on Tray: the zone absorbs, then the tray takes the file.
    dropAt(frames.at(Zone::tray).center(), files);
    EXPECT_EQ(h.model.drops().absorbingZone(), Zone::tray);
    h.advance(0.25);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
    EXPECT_EQ(h.model.services().shelf().items().size(), 1);
}

TEST_F(FileDropActivityViewTest, FramesGoWithTheZonesSoNoLaterDragLandsOnAZoneThatIsNotThere)
{
    const QUrl report = file("report.pdf");
    openWithDrag({report});
    ASSERT_EQ(h.model.drops().zoneFrames().size(), 3u);
    const QPointF overLink = h.model.drops().zoneFrames().at(Zone::link).center();

    // Let go beside the zones: the buttons take their place, and the zones' frames go.
    dropAt(QPointF(20, 20), {report});
    EXPECT_TRUE(h.model.drops().zoneFrames().empty());
    settle();
    FileDropActivityView& view = *card();
    EXPECT_EQ(view.title(), "Choose an action");
    for (CardButton* button : view.buttons()) EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
    dragTo(overLink, {file("more.pdf")});
    EXPECT_EQ(h.model.drops().activeZone(), std::nullopt);

    // The card closes: while it fades, and after, nothing is hit where the zones were.
    h.model.closeExpanded();
    EXPECT_TRUE(h.model.drops().zoneFrames().empty());
    passFrames(h, 0.05);
    EXPECT_TRUE(h.model.drops().zoneFrames().empty());
    settle();
    h.model.drops().beginDrag();
    EXPECT_EQ(h.model.drops().zoneAt(overLink), std::nullopt) << "the new card has not laid its zones out yet";
    settle();
    EXPECT_EQ(h.model.drops().zoneAt(overLink), Zone::link) << "once it has, they are hit again";
}

TEST_F(FileDropActivityViewTest, TheButtonsSendThePendingFilesToTheirZone)
{
    const QUrl report = file("report.pdf");
    openWithDrag({report});
    dropAt(QPointF(20, 20), {report});
    settle();
    card()->buttons()[2]->click();  // Add to Tray
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
    ASSERT_EQ(h.model.services().shelf().items().size(), 1);
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());
}

TEST_F(FileDropActivityViewTest, FiveFilesShowThreeTilesPicturesByTheirThumbnailAndTheRestAsACount)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath("a.png")));
    QList<QUrl> files{QUrl::fromLocalFile(dir.filePath("a.png"))};
    for (const char* name : {"b.png", "c.txt", "d.txt", "e.txt"}) files.append(file(name));  // b.png is empty
    openWithDrag(files);
    ASSERT_NE(card(), nullptr);
    FileDropActivityView& view = *card();
    ASSERT_EQ(view.thumbs().size(), 3u);
    EXPECT_EQ(view.thumbs()[0].url, files[0]);
    EXPECT_TRUE(view.summary().startsWith("5 files · ")) << view.summary().toStdString();
    EXPECT_EQ(ThumbStack::moreLabel(int(view.files().size())), "+2");

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            h.advance(0);
            return view.thumbs()[0].thumbnail.has_value() &&
                   !h.model.services().trayThumbnails().isLoading(files[1].toLocalFile());
        },
        10'000));
    EXPECT_EQ(view.thumbs()[0].thumbnail->pixelColor(10, 10), QColor(Qt::red));
    EXPECT_FALSE(view.thumbs()[1].thumbnail) << "a picture that cannot be read keeps its icon";
    EXPECT_FALSE(view.thumbs()[2].thumbnail) << "other files show their icon";
}

TEST_F(FileDropActivityViewTest, TheZonesPopInSixtyMillisecondsApartAndThenTheCardRests)
{
    h.model.drops().beginDrag();
    QCoreApplication::processEvents();
    FileDropActivityView* view = card();
    ASSERT_NE(view, nullptr);
    const auto shown = [&] {
        return std::array{view->zones()[0].isShown(), view->zones()[1].isShown(), view->zones()[2].isShown()};
    };
    h.advance(0.001);
    EXPECT_EQ(shown(), (std::array{true, false, false}));
    h.advance(0.058);
    EXPECT_EQ(shown(), (std::array{true, false, false}));
    h.advance(0.002);
    EXPECT_EQ(shown(), (std::array{true, true, false}));
    h.advance(0.06);
    EXPECT_EQ(shown(), (std::array{true, true, true}));

    settle();
    EXPECT_FALSE(view->isAnimating());
    PaintCounter paints(*root);
    passFrames(h, 2);
    EXPECT_EQ(paints.count, 0) << "a card left alone repaints nothing";
}

TEST_F(FileDropActivityViewTest, WithNoDeviceInReachTheCardOffersNoSend)
{
    h.nearby.setDevices({});
    const QUrl report = file("report.pdf");
    openWithDrag({report});
    FileDropActivityView& view = *card();
    EXPECT_FALSE(view.isZoneShown(0));
    const auto& frames = h.model.drops().zoneFrames();
    EXPECT_EQ(frames.count(Zone::airDrop), 0u) << "nothing to drop on";
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(view.zoneRect(1).left(), view.zoneRect(0).left()) << "Copy Link takes the first place";
    EXPECT_GT(frames.at(Zone::link).width(), view.width() / 3.0) << "the two zones share the row";

    // A device comes into reach while the card is open: its zone takes its place.
    h.nearby.setDevices({{"pixel_7", "Pixel 7"}});
    EXPECT_TRUE(view.isZoneShown(0));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(h.model.drops().zoneAt(frames.at(Zone::airDrop).center()), Zone::airDrop);
    const QPointF wasSend = frames.at(Zone::airDrop).center();
    h.nearby.setDevices({});
    EXPECT_NE(h.model.drops().zoneAt(wasSend), Zone::airDrop);

    // Let go elsewhere: the buttons offer the link and the tray only.
    dropAt(QPointF(20, 20), {report});
    settle();
    EXPECT_FALSE(view.buttons()[0]->isVisible());
    EXPECT_TRUE(view.buttons()[1]->isVisible());
    EXPECT_TRUE(view.buttons()[2]->isVisible());
    EXPECT_LT(view.buttons()[1]->x(), 5);
}

TEST_F(SendToDeviceOnBus, AFileDroppedOnTheSendZoneReachesTheDaemonAndCompletes)
{
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    const QUrl report = file("report 1.pdf");

    // No daemon: no way to send is offered.
    openWithDrag({report});
    EXPECT_FALSE(h.model.services().airDrop().canSend());
    EXPECT_FALSE(card()->isZoneShown(0));
    EXPECT_EQ(h.model.drops().zoneFrames().count(Zone::airDrop), 0u);

    // The daemon starts, and a paired phone comes into reach: the zone appears.
    const DBusMockStart started = startDaemon();
    if (started.missing) GTEST_SKIP() << started.error.toStdString();
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    EXPECT_EQ(mockCall("/modules/kdeconnect", "AddDevice", {"laptop_1", "Laptop", false, true}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(mockCall("/modules/kdeconnect", "AddDevice", {"stranger_1", "Stranger", true, false}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(mockCall("/modules/kdeconnect", "AddDevice", {"pixel_7", "Pixel 7", true, true}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(until([&] { return h.model.services().airDrop().canSend(); }));
    EXPECT_EQ(devices.devices(), (QList<NearbyDevice>{{"pixel_7", "Pixel 7"}})) << "only paired devices in reach";
    ASSERT_TRUE(card()->isZoneShown(0));
    const auto& frames = h.model.drops().zoneFrames();
    ASSERT_EQ(frames.count(Zone::airDrop), 1u);

    // Dropped on the zone: absorbed, handed to the phone, complete once the daemon took it.
    dragTo(frames.at(Zone::airDrop).center(), {report});
    dropAt(frames.at(Zone::airDrop).center(), {report});
    h.advance(0.25);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::airdrop));
    ASSERT_TRUE(until([&] { return !h.model.services().airDrop().phase().isSending(); }));
    EXPECT_EQ(h.model.services().airDrop().phase(), AirDropPhase::completed());
    const QUrl dropped = QUrl::fromLocalFile(QFileInfo(report.toLocalFile()).canonicalFilePath());
    EXPECT_EQ(sharedTo("pixel_7"), QStringList{dropped.toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(sharedTo("pixel_7").value(0).startsWith("file:///")) << "a file URL, spaces encoded";

    // The phone leaves: so does the zone, and with it every way to send.
    EXPECT_EQ(mockCall("/modules/kdeconnect", "SetReachable", {"pixel_7", false}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(until([&] { return !h.model.services().airDrop().canSend(); }));
}

TEST_F(SendThroughGSConnect, AFileDroppedOnTheSendZoneReachesGSConnectAndADeviceLeavingFailsTheSend)
{
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    const QUrl report = file("report 1.pdf");
    AirDropService& airDrop = h.model.services().airDrop();

    // No daemon: no way to send is offered.
    openWithDrag({report});
    EXPECT_FALSE(airDrop.canSend());
    EXPECT_FALSE(card()->isZoneShown(0));

    // GSConnect starts with a connected, paired phone: the zone appears.
    const DBusMockStart started = startDaemon();
    if (started.missing) GTEST_SKIP() << started.error.toStdString();
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    ASSERT_EQ(mockCall("AddDevice", {"pixel_7", "Pixel 7", true, true, true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(until([&] { return airDrop.canSend(); }));
    ASSERT_TRUE(card()->isZoneShown(0));
    const auto& frames = h.model.drops().zoneFrames();
    ASSERT_EQ(frames.count(Zone::airDrop), 1u);

    // Dropped on the zone: complete once GSConnect took the file.
    dragTo(frames.at(Zone::airDrop).center(), {report});
    dropAt(frames.at(Zone::airDrop).center(), {report});
    h.advance(0.25);
    ASSERT_TRUE(until([&] { return !airDrop.phase().isSending(); }));
    EXPECT_EQ(airDrop.phase(), AirDropPhase::completed());
    const QUrl dropped = QUrl::fromLocalFile(QFileInfo(report.toLocalFile()).canonicalFilePath());
    EXPECT_EQ(sharedTo("pixel_7"), QStringList{dropped.toString(QUrl::FullyEncoded)});

    // With a tablet too the next send waits for a choice; both leave before it is made: the
    // send fails with the reason, and nothing more is offered.
    ASSERT_EQ(mockCall("AddDevice", {"tab_s9", "Tab S9", true, true, true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(until([&] { return airDrop.devices().size() == 2; }));
    airDrop.send({report});
    EXPECT_TRUE(airDrop.isChoosing());
    ASSERT_EQ(mockCall("SetConnected", {"tab_s9", false}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(until([&] { return airDrop.devices().size() == 1; }));
    EXPECT_TRUE(airDrop.isChoosing()) << "the chooser follows the devices";
    ASSERT_EQ(mockCall("SetConnected", {"pixel_7", false}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(until([&] { return !airDrop.phase().isSending(); }));
    EXPECT_EQ(airDrop.phase(), AirDropPhase::failed(AirDropService::unavailableMessage));
    EXPECT_FALSE(airDrop.canSend());
    EXPECT_EQ(sharedTo("pixel_7").size(), 1) << "nothing more was sent";
}

namespace {

// Copy Link is offered only while there is a Drive client to sign in with; a share that fails
// says why on the card it opens.
TEST_F(FileDropActivityViewTest, CopyLinkIsOfferedOnlyWithADriveClientAndAFailedShareShows)
{
    giveDriveClient(false);
    const QUrl report = file("report.pdf");
    openWithDrag({report});
    FileDropActivityView& view = *card();
    EXPECT_FALSE(view.isZoneShown(1));
    EXPECT_EQ(h.model.drops().zoneFrames().count(Zone::link), 0u) << "nothing to drop on";
    dropAt(QPointF(20, 20), {report});
    settle();
    EXPECT_FALSE(view.buttons()[1]->isVisible());
    EXPECT_TRUE(view.buttons()[2]->isVisible());

    // A client comes with the card open: so does Copy Link.
    giveDriveClient(true);
    settle();
    EXPECT_TRUE(view.isZoneShown(1));
    ASSERT_TRUE(view.buttons()[1]->isVisible());

    // No Google to reach here: the share fails, and its card says so.
    view.buttons()[1]->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            passFrames(h, 0.1);
            return h.model.services().cloudShare().phase().kind == CloudShareService::Phase::Kind::failed;
        },
        10'000))
        << "phase " << int(h.model.services().cloudShare().phase().kind);
    settle();
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::upload));
    UploadActivityView* upload = nullptr;
    for (UploadActivityView* candidate : root->findChildren<UploadActivityView*>())
        if (candidate->isVisible()) upload = candidate;
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->accessibleName(), "Share Failed");
    EXPECT_EQ(upload->accessibleDescription(), h.model.services().cloudShare().phase().text);
}

}  // namespace
