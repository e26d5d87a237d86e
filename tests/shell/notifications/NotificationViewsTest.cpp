#include "shell/notifications/NotificationsActivityView.h"

#include "foundation/VirtualScheduler.h"
#include "notifications/CapturedBanner.h"
#include "notifications/NotificationInboxService.h"
#include "notifications/NotificationSource.h"
#include "shell/notifications/CompactNotificationIslandView.h"
#include "shell/island/CompactFlanks.h"
#include "shell/stage/ExpandedIslandView.h"
#include "shell/island/CompactIslandViews.h"
#include "shell/kit/IslandLabel.h"
#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "shell/KitRendering.h"
#include "shell/kit/NotificationFaces.h"
#include "support/AppModelHarness.h"
#include "support/PassFrames.h"
#include "support/KeptFlanks.h"
#include "support/SettingsFixture.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

const QString kWhatsApp = QStringLiteral("net.whatsapp.WhatsApp");
const QString kMessages = QStringLiteral("com.apple.MobileSMS");

IslandNotification message(QString sender, QString text = QStringLiteral("hello"), QString bundleID = kWhatsApp,
                           QString appName = QStringLiteral("WhatsApp"), double receivedAt = 0)
{
    IslandNotification n;
    n.id = QUuid::createUuid();
    n.bundleID = std::move(bundleID);
    n.appName = std::move(appName);
    n.sender = std::move(sender);
    n.message = std::move(text);
    n.receivedAtContinuous = receivedAt;
    return n;
}

// The icon lookup answers from the test for as long as it lives.
struct IconLookupOverride {
    explicit IconLookupOverride(NotificationFace::IconLookup lookup) { NotificationFace::setIconLookup(lookup); }
    ~IconLookupOverride() { NotificationFace::setIconLookup({}); }
};

const IconLookupOverride* noIcons()
{
    static const IconLookupOverride none([](const QString&, const QString&) { return std::optional<QImage>(); });
    return &none;
}

// A face or badge painted on a transparent square.
template <typename Paint>
QImage paintedOn(int side, Paint paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

QColor scaled(const QColor& colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(float(opacity));
    return c;
}

}  // namespace

// ---- Rules -----------------------------------------------------------------------------------

TEST(NotificationListRules, TheReplyGoesToTheClickedMessageWhileItIsThereElseTheNewest)
{
    const IslandNotification ada = message("Ada"), bob = message("Bob"), cy = message("Cy");
    const QList<IslandNotification> inbox{ada, bob, cy};
    const struct {
        const char* what;
        QList<IslandNotification> inbox;
        std::optional<QUuid> selected;
        std::optional<QUuid> target;
        const char* placeholder;
    } cases[] = {
        {"nothing clicked", inbox, std::nullopt, ada.id, "Reply to Ada\u2026"},
        {"the third clicked", inbox, cy.id, cy.id, "Reply to Cy\u2026"},
        {"the clicked one left", {ada, bob}, cy.id, ada.id, "Reply to Ada\u2026"},
        {"an empty inbox", {}, cy.id, std::nullopt, "Reply\u2026"},
    };
    for (const auto& c : cases) {
        const auto target = NotificationListRules::replyTarget(c.inbox, c.selected);
        EXPECT_EQ(target ? std::optional<QUuid>(target->id) : std::nullopt, c.target) << c.what;
        EXPECT_EQ(NotificationListRules::replyPlaceholder(target), QString::fromUtf8(c.placeholder)) << c.what;
    }
    EXPECT_TRUE(NotificationListRules::showsSelectionMark(true, 2));
    EXPECT_FALSE(NotificationListRules::showsSelectionMark(true, 1));
    EXPECT_FALSE(NotificationListRules::showsSelectionMark(false, 3));
}

TEST(NotificationListRules, LongMessagesWrapToTwoLinesThatFitAndEndInAnEllipsis)
{
    const QFont font = NotificationListRules::messageFont();
    const QFontMetricsF metrics(font);
    const double width = 200;
    EXPECT_EQ(NotificationListRules::wrappedLines("See you at six", font, width, 2), QStringList{"See you at six"});
    EXPECT_TRUE(NotificationListRules::wrappedLines("", font, width, 2).isEmpty());

    const QString longText = QStringLiteral(
        "Running ten minutes late, start without me and I will catch up on "
        "the notes as soon as I am in the room with everyone else");
    const QStringList lines = NotificationListRules::wrappedLines(longText, font, width, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(longText.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();

    // A word longer than a line breaks anywhere rather than running out of the row.
    const QStringList word = NotificationListRules::wrappedLines(QString(80, u'w'), font, 60, 2);
    ASSERT_EQ(word.size(), 2);
    for (const QString& line : word) EXPECT_LE(metrics.horizontalAdvance(line), 60);
}

TEST(NotificationListRules, TheListFadesOverItsLowestFifthAndAgesAreRedrawnWhenTheyChange)
{
    const struct {
        double fraction, opacity;
    } fade[] = {{0, 1}, {0.5, 1}, {0.78, 1}, {0.89, 0.5}, {1, 0}};
    for (const auto& f : fade) EXPECT_NEAR(NotificationListRules::listFadeOpacity(f.fraction), f.opacity, 1e-9);

    using NotificationListRules::secondsUntilAgeTextChanges;
    EXPECT_EQ(secondsUntilAgeTextChanges({}), std::nullopt);
    EXPECT_DOUBLE_EQ(*secondsUntilAgeTextChanges({10}), 50);       // "now" becomes "1m"
    EXPECT_DOUBLE_EQ(*secondsUntilAgeTextChanges({130, 20}), 40);  // the sooner of the two
    EXPECT_DOUBLE_EQ(*secondsUntilAgeTextChanges({3700}), 3500);   // "1h" becomes "2h"
}

TEST(NotificationRowLayout, TheSenderGivesWayToTheAgeAndTheRowGrowsWithItsMessage)
{
    const QString longName = QStringLiteral("Alexandria Konstantinopoulou-Vanderbilt of the Northern Reaches");
    const auto one = NotificationListRules::rowLayout(message(longName, "ok"), "59m", 300);
    EXPECT_LE(one.sender.right() + 6 + 4 + 6, one.age.left() + 0.5);
    EXPECT_TRUE(one.senderText.endsWith(QChar(0x2026)));
    EXPECT_NEAR(one.age.right(), 300 - 10, 0.01);
    EXPECT_EQ(one.avatar, QRectF(10, 8, 34, 34));
    EXPECT_EQ(one.messageText.size(), 1);

    const auto two =
        NotificationListRules::rowLayout(message("Ada", QString(40, u'x') + " " + QString(40, u'y')), "now", 300);
    EXPECT_EQ(two.messageText.size(), 2);
    EXPECT_GT(two.height, one.height);
    EXPECT_NEAR(two.height - 8, two.messageLines.last().bottom(), 0.01);
}

// ---- Faces -----------------------------------------------------------------------------------

TEST(NotificationFaces, TheBadgeSitsPastTheLowerRightCornerAndFallsBackToTheSourcesSymbol)
{
    const QRectF badge = NotificationFace::badgeFrame(QRectF(0, 0, 34, 34));
    EXPECT_NEAR(badge.width(), 15.64, 1e-9);
    EXPECT_NEAR(badge.right(), 34 + 3.4, 1e-9);
    EXPECT_NEAR(badge.bottom(), 34 + 3.4, 1e-9);

    EXPECT_EQ(NotificationFace::badgeSymbol(NotificationSource::from(kMessages, "Messages")), "message.fill");
    EXPECT_EQ(NotificationFace::badgeSymbol(NotificationSource::from(kWhatsApp, "WhatsApp")), "bubble.left.fill");
    EXPECT_EQ(NotificationFace::avatarText(message("anna maria smith")), "AM");
    EXPECT_EQ(NotificationFace::avatarText(message("   ")), "?");
}

TEST(NotificationFaces, AFaceIsThePhotoInACircleElseTheSourcesTintAndABadgeTheIconElseATintedDisc)
{
    noIcons();
    const QColor whatsApp = NotificationSource::from(kWhatsApp, "WhatsApp").tint();

    // Without a photo: the tint, stronger at the top left than at the bottom right; the
    // square's corners stay clear of the circle.
    const QImage initials = paintedOn(
        40, [&](QPainter& p) { NotificationFace::paintAvatar(p, QRectF(0, 0, 40, 40), message("Ada"), false); });
    EXPECT_TRUE(near(colourAt(initials, 10, 10), scaled(whatsApp, 0.77), 25)) << colourAt(initials, 10, 10);
    EXPECT_GT(colourAt(initials, 10, 10).alpha(), colourAt(initials, 30, 30).alpha());
    EXPECT_EQ(colourAt(initials, 0, 0).alpha(), 0);

    // A photo fills the circle and nothing outside it.
    IslandNotification withPhoto = message("Ada");
    withPhoto.contactImage = QImage(60, 30, QImage::Format_RGB32);
    withPhoto.contactImage.fill(QColor(200, 30, 40));
    const QImage photo =
        paintedOn(40, [&](QPainter& p) { NotificationFace::paintAvatar(p, QRectF(0, 0, 40, 40), withPhoto, false); });
    EXPECT_TRUE(near(colourAt(photo, 20, 3), QColor(200, 30, 40), 4));
    EXPECT_TRUE(near(colourAt(photo, 20, 36), QColor(200, 30, 40), 4));
    EXPECT_EQ(colourAt(photo, 1, 1).alpha(), 0);

    // No icon: a disc in the tint.
    const QImage disc =
        paintedOn(30, [&](QPainter& p) { NotificationFace::paintBadge(p, QRectF(5, 5, 20, 20), message("Ada")); });
    EXPECT_TRUE(near(colourAt(disc, 8, 15), whatsApp, 6)) << colourAt(disc, 8, 15);

    // The app's icon when the desktop has one.
    QImage blue(64, 64, QImage::Format_ARGB32);
    blue.fill(QColor(20, 60, 230));
    const IconLookupOverride icons([&](const QString&, const QString&) { return std::optional<QImage>(blue); });
    const QImage icon =
        paintedOn(30, [&](QPainter& p) { NotificationFace::paintBadge(p, QRectF(5, 5, 20, 20), message("Ada")); });
    EXPECT_TRUE(near(colourAt(icon, 8, 15), QColor(20, 60, 230), 6)) << colourAt(icon, 8, 15);
    NotificationFace::setIconLookup([](const QString&, const QString&) { return std::optional<QImage>(); });
}

// ---- Sending ---------------------------------------------------------------------------------

namespace {

// A quick reply route that answers as the test says and remembers what it was asked.
struct ScriptedRoute {
    using Launch = QuickReplyEngine::AppLaunch;
    explicit ScriptedRoute(bool bannerTakes = false, Launch launch = Launch::notInstalled)
        : bannerTakes(bannerTakes)
        , launch(launch)
    {
    }

    bool bannerTakes;
    Launch launch;
    QStringList typed;
    int launches = 0;

    ReplyComposer::Route route()
    {
        return {[this](const QString& text, const IslandNotification&) {
                    typed << text;
                    return bannerTakes;
                },
                [this](const IslandNotification&) {
                    ++launches;
                    return launch;
                }};
    }
};

}  // namespace

TEST(ReplyComposer, ARepliesTextStaysUnlessTheBannerTookItAndTheStatusSaysWhatHappened)
{
    using Launch = QuickReplyEngine::AppLaunch;
    const struct {
        const char* what;
        QString text;
        bool hasTarget, bannerTakes;
        QuickReplyEngine::AppLaunch launch;
        ReplyComposer::Outcome outcome;
        std::optional<QString> status;
        QString textAfter;
        int launches;
    } cases[] = {
        {"through the banner", "  on my way \n", true, true, Launch::notInstalled, ReplyComposer::Outcome::sent, "Sent",
         "", 0},
        {"the app opened", "on my way", true, false, Launch::started, ReplyComposer::Outcome::opened, "Opened WhatsApp",
         "on my way", 1},
        {"no app to open", "on my way", true, false, Launch::notInstalled, ReplyComposer::Outcome::notSent,
         "Not sent: WhatsApp isn't installed", "on my way", 1},
        {"the app did not start", "on my way", true, false, Launch::failed, ReplyComposer::Outcome::notSent,
         "Not sent: WhatsApp didn't open", "on my way", 1},
        {"only spaces", "  \n ", true, true, Launch::started, ReplyComposer::Outcome::nothing, std::nullopt, "  \n ",
         0},
        {"no one to answer", "hi", false, true, Launch::started, ReplyComposer::Outcome::nothing, std::nullopt, "hi",
         0},
    };
    for (const auto& c : cases) {
        VirtualScheduler scheduler;
        ScriptedRoute route(c.bannerTakes, c.launch);
        ReplyComposer composer(route.route(), scheduler);
        QSignalSpy delivered(&composer, &ReplyComposer::delivered);
        composer.setText(c.text);
        const auto target = c.hasTarget ? std::optional(message("Ada")) : std::nullopt;

        EXPECT_EQ(composer.send(target), c.outcome) << c.what;
        EXPECT_EQ(composer.status(), c.status) << c.what;
        EXPECT_EQ(composer.text(), c.textAfter) << c.what;
        EXPECT_EQ(composer.showsSendButton(), !c.textAfter.isEmpty()) << c.what;
        EXPECT_EQ(delivered.count(), c.outcome == ReplyComposer::Outcome::sent ? 1 : 0) << c.what;
        EXPECT_EQ(route.launches, c.launches) << c.what;
        if (c.outcome != ReplyComposer::Outcome::nothing) {
            EXPECT_EQ(route.typed, QStringList{"on my way"}) << c.what;
        }

        scheduler.advance(ReplyComposer::statusSeconds + 0.01);
        EXPECT_EQ(composer.status(), std::nullopt) << c.what;
        EXPECT_EQ(scheduler.pendingCount(), 0u) << c.what;
    }
}

TEST(ReplyComposer, ASecondSendKeepsItsStatusForItsFullTime)
{
    VirtualScheduler scheduler;
    ScriptedRoute route(true);
    ReplyComposer composer(route.route(), scheduler);
    composer.setText("first");
    composer.send(message("Ada"));
    scheduler.advance(1.5);
    route.bannerTakes = false;
    composer.setText("second");
    composer.send(message("Ada"));
    EXPECT_EQ(composer.status(), "Not sent: WhatsApp isn't installed");

    scheduler.advance(1.0);  // past the first send's 2.2 s
    EXPECT_EQ(composer.status(), "Not sent: WhatsApp isn't installed");
    scheduler.advance(1.21);
    EXPECT_EQ(composer.status(), std::nullopt);
}

// ---- The list and the reply bar --------------------------------------------------------------

namespace {

// The messages card on an inbox of its own, on a virtual clock, noting when it asks the island
// to close.
class NotificationsActivityViewTest : public ::testing::Test, protected SettingsFixture {
protected:
    NotificationsActivityViewTest() { noIcons(); }

    // Messages from `senders`, the first the newest, in the inbox.
    QList<IslandNotification> receive(const QStringList& senders)
    {
        QList<IslandNotification> list;
        for (const QString& sender : senders)
            list << message(sender, sender + QStringLiteral(" says hi"), kWhatsApp, "WhatsApp", scheduler.now());
        inbox.setNotifications(list);
        return list;
    }

    NotificationsActivityView& makeView()
    {
        view = std::make_unique<NotificationsActivityView>(inbox, scheduler, settings.animationSpeed(),
                                                           NotificationActions{[this] { ++closes; }, route.route()});
        view->resize(422, 230);
        view->show();
        passFrames(scheduler, 1);
        return *view;
    }
    void click(QWidget* widget, QPointF at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at.toPoint()); }
    void type(const QString& text)
    {
        QLineEdit* field = view->replyBar()->field();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    bool expanded() const { return closes == 0; }

    NotificationInboxService inbox;
    int closes = 0;
    ScriptedRoute route;
    std::unique_ptr<NotificationsActivityView> view;
};

}  // namespace

TEST_F(NotificationsActivityViewTest, AnEmptyInboxShowsNoNewMessagesAndNoReplyBar)
{
    makeView();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_FALSE(view->replyBar()->isVisible());

    const QImage shown = rendered(*view);
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) lit += shown.pixelColor(x, y).alpha() > 60;
    EXPECT_GT(lit, 150);  // the bubbles and the text
}

TEST_F(NotificationsActivityViewTest, TheMarkFollowsTheClickedRowAndFallsBackToTheNewestWhenItGoes)
{
    const auto list = receive({"Ada", "Bob", "Cy"});
    makeView();
    NotificationListView* rows = view->list();
    EXPECT_EQ(rows->rowIds(), (QList<QUuid>{list[0].id, list[1].id, list[2].id}));
    EXPECT_EQ(rows->marked(), list[0].id);
    EXPECT_EQ(view->replyBar()->field()->placeholderText(), "Reply to Ada\u2026");

    click(rows, rows->rowFrame(list[2].id).center());
    EXPECT_EQ(rows->marked(), list[2].id);
    EXPECT_EQ(view->replyBar()->field()->placeholderText(), "Reply to Cy\u2026");
    // A click between the rows picks nothing.
    const double gap = rows->rowFrame(list[0].id).bottom() + NotificationListView::rowSpacing / 2;
    click(rows, QPointF(100, gap));
    EXPECT_EQ(rows->marked(), list[2].id);

    // The mark is the source's tint, at the row's leading edge.
    const QImage shown = rendered(*rows);
    const QRectF third = rows->rowFrame(list[2].id);
    const QColor tint = NotificationSource::from(kWhatsApp, "WhatsApp").tint();
    EXPECT_TRUE(near(colourAt(shown, 1, int(third.center().y())), tint, 20));
    EXPECT_EQ(colourAt(shown, 1, int(rows->rowFrame(list[0].id).center().y())).alpha(), 0);

    view->dismiss(list[2].id);
    passFrames(scheduler, 1);
    EXPECT_EQ(rows->rowIds(), (QList<QUuid>{list[0].id, list[1].id}));
    EXPECT_EQ(rows->marked(), list[0].id);
    EXPECT_EQ(view->replyBar()->field()->placeholderText(), "Reply to Ada\u2026");
    EXPECT_TRUE(expanded());

    view->dismiss(list[1].id);
    passFrames(scheduler, 1);
    EXPECT_EQ(rows->marked(), list[0].id);
    EXPECT_FALSE(NotificationListRules::showsSelectionMark(true, rows->rowIds().size()));
    view->dismiss(list[0].id);
    EXPECT_FALSE(expanded());
}

TEST_F(NotificationsActivityViewTest, TheListShowsAMessageLineWholeOrNotAtAll)
{
    const QString moth = QStringLiteral("Found the bug: a moth in relay 70, panel F. Taping it into the log book.");
    inbox.setNotifications({message("Ada", "hello", kWhatsApp, "WhatsApp", scheduler.now()),
                            message("Alan", "Can we move the review?", kWhatsApp, "WhatsApp", scheduler.now()),
                            message("Grace", moth, kWhatsApp, "WhatsApp", scheduler.now())});
    makeView();
    NotificationListView* rows = view->list();
    const QUuid last = rows->rowIds().last();
    // Cards of every height from the last row's first line just showing to its whole message.
    QSet<qsizetype> counts;
    for (int height = 200; height <= 300; ++height) {
        view->resize(422, height);
        passFrames(scheduler, 1);
        for (const QUuid& id : rows->rowIds()) {
            for (const QRectF& line : rows->messageLineFrames(id))
                EXPECT_TRUE(QRectF(rows->rect()).contains(line)) << height << ": " << line.bottom();
        }
        counts.insert(rows->messageLineFrames(last).size());
    }
    EXPECT_TRUE(counts.contains(1) && counts.contains(2)) << counts.size();
}

TEST_F(NotificationsActivityViewTest, ARowsMenuDismissesJustThatRow)
{
    const auto list = receive({"Ada", "Bob"});
    makeView();
    NotificationListView* rows = view->list();
    const QPoint at = rows->rowFrame(list[1].id).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
    QCoreApplication::sendEvent(rows, &event);
    auto* menu = rows->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Dismiss");
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EQ(inbox.notifications(), QList<IslandNotification>{list[0]});
    EXPECT_TRUE(expanded());
}

TEST_F(NotificationsActivityViewTest, TheExpandedIslandShowsTheListForMessages)
{
    AppModelHarness h;
    h.model.services().inbox().setNotifications(
        {message("Ada", "Ada says hi", kWhatsApp, "WhatsApp", h.scheduler.now())});
    h.model.select(IslandActivity::notification);
    ExpandedIslandView expanded(h.model, h.scheduler);
    expanded.resize(422, 244);
    auto* shown = expanded.card()->findChild<NotificationsActivityView*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->placeholder(), "Reply to Ada\u2026");
}

TEST_F(NotificationsActivityViewTest, TheClearButtonEmptiesTheInboxAndClosesTheIsland)
{
    receive({"Ada", "Bob"});
    makeView();
    ReplyBar* bar = view->replyBar();
    click(bar, bar->clearButtonFrame().center());
    EXPECT_TRUE(inbox.notifications().isEmpty());
    EXPECT_FALSE(expanded());
}

TEST_F(NotificationsActivityViewTest, SpacesShowTheSendButtonButSendNothingAndASendSwapsTheClearButtonForItsStatus)
{
    receive({"Ada", "Bob"});
    makeView();
    ReplyBar* bar = view->replyBar();
    type("   ");
    passFrames(scheduler, 1);
    EXPECT_DOUBLE_EQ(bar->sendPresence(), 1);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    click(bar, bar->sendButtonFrame().center());
    EXPECT_TRUE(route.typed.isEmpty());
    EXPECT_EQ(view->composer().status(), std::nullopt);
    EXPECT_EQ(bar->field()->text(), "   ");

    route.bannerTakes = true;
    bar->field()->clear();
    type("on my way");
    click(bar, bar->sendButtonFrame().center());
    EXPECT_EQ(route.typed, QStringList{"on my way"});
    EXPECT_EQ(bar->field()->text(), "");
    EXPECT_FALSE(bar->field()->hasFocus());
    passFrames(scheduler, 1);
    EXPECT_DOUBLE_EQ(bar->sendPresence(), 0);
    EXPECT_DOUBLE_EQ(bar->statusPresence(), 1);
    EXPECT_EQ(bar->statusFrame().width(), ReplyBar::statusWidth);
    // The clear button is gone while the status shows: a click there clears nothing.
    click(bar, bar->statusFrame().center());
    EXPECT_EQ(inbox.notifications().size(), 2);

    passFrames(scheduler, ReplyComposer::statusSeconds);
    EXPECT_DOUBLE_EQ(bar->statusPresence(), 0);
    EXPECT_FALSE(bar->isAnimating());
}

TEST_F(NotificationsActivityViewTest, AReplyThatOpensNothingKeepsItsTextAndSaysNotSent)
{
    receive({"Ada"});
    makeView();
    type("see you soon");
    QTest::keyClick(view->replyBar()->field(), Qt::Key_Return);
    EXPECT_EQ(view->composer().status(), "Not sent: WhatsApp isn't installed");
    EXPECT_EQ(view->replyBar()->field()->text(), "see you soon");
    // The reason is read whole: the status side grows to hold it.
    passFrames(scheduler, ReplyComposer::statusSeconds / 2);
    ReplyBar* bar = view->replyBar();
    EXPECT_GE(bar->statusFrame().width(),
              QFontMetricsF(IslandLabel::font(11, QFont::Medium)).horizontalAdvance(*view->composer().status()));

    route.launch = QuickReplyEngine::AppLaunch::started;
    QTest::keyClick(view->replyBar()->field(), Qt::Key_Return);
    EXPECT_EQ(view->composer().status(), "Opened WhatsApp");
    EXPECT_EQ(route.launches, 2);
}

TEST_F(NotificationsActivityViewTest, ManyRowsScrollAndTheLastStopsTwelvePointsAboveTheBottom)
{
    QStringList senders;
    for (int i = 0; i < 8; ++i) senders << QStringLiteral("Sender %1").arg(i);
    const auto list = receive(senders);
    makeView();
    NotificationListView* rows = view->list();
    ASSERT_GT(rows->maxScroll(), 0);

    QWheelEvent wheel(QPointF(100, 50), rows->mapToGlobal(QPointF(100, 50)), {}, QPoint(0, -120 * 40), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(rows, &wheel);
    EXPECT_DOUBLE_EQ(rows->scrollOffset(), rows->maxScroll());
    EXPECT_NEAR(rows->rowFrame(list.last().id).bottom(), rows->height() - NotificationListView::bottomMargin, 1);

    // The lowest part of the list fades: the last row's text is fainter than the first's was.
    const QImage shown = rendered(*rows);
    const auto brightest = [&](const QRectF& band) {
        int most = 0;
        for (int y = int(band.top()); y < int(band.bottom()) && y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) most = std::max(most, shown.pixelColor(x, y).alpha());
        return most;
    };
    const QRectF bottomBand(0, rows->height() - 6, rows->width(), 5);
    EXPECT_LT(brightest(bottomBand), 90);
}

TEST_F(NotificationsActivityViewTest, ARowAddedWhileTheListIsOpenFadesInAndTheOthersGlideDown)
{
    const auto list = receive({"Ada"});
    makeView();
    const double before = view->list()->rowFrame(list[0].id).top();
    inbox.insert(message("Bob", "new", kWhatsApp, "WhatsApp", scheduler.now()));
    EXPECT_TRUE(view->list()->isAnimating());
    passFrames(scheduler, 2);
    EXPECT_FALSE(view->list()->isAnimating());
    EXPECT_GT(view->list()->rowFrame(list[0].id).top(), before);
    EXPECT_EQ(view->list()->rowIds().size(), 2);
}

// ---- The compact view ------------------------------------------------------------------------

TEST(CompactNotificationIslandView, TheFaceGoesLeftAndTheBadgeWithTheCountFromTwoRight)
{
    noIcons();
    SettingsFixture f;
    NotificationInboxService inbox;
    KeptFlanks flanks;
    CompactNotificationIslandView view(inbox, f.settings, f.scheduler, flanks, 200);
    view.resize(420, 32);
    view.show();
    EXPECT_EQ(view.flanks(), nullptr);

    inbox.insert(message("Ada"));
    ASSERT_NE(view.flanks(), nullptr);
    EXPECT_EQ(view.flanks()->leftSide(), view.avatar());
    EXPECT_EQ(view.avatar()->notification().sender, "Ada");
    EXPECT_EQ(view.avatar()->size(), QSize(23, 23));
    EXPECT_EQ(view.badge()->size(), QSize(19, 19));
    EXPECT_FALSE(view.count()->isVisibleTo(&view));

    inbox.insert(message("Bob"));
    EXPECT_EQ(view.avatar()->notification().sender, "Bob");
    EXPECT_TRUE(view.count()->isVisibleTo(&view));
    EXPECT_EQ(view.count()->text(), "2");
    inbox.insert(message("Cy"));
    EXPECT_EQ(view.count()->text(), "3");
    EXPECT_TRUE(view.count()->isRolling());
    passFrames(f.scheduler, 1.5);
    EXPECT_FALSE(view.count()->isRolling());

    inbox.setNotifications({});
    EXPECT_EQ(view.flanks(), nullptr);
}

TEST(CompactNotificationIslandView, AWhatsAppMessageWidensTheRestingIslandUntilItExpires)
{
    noIcons();
    AppModelHarness h;
    IslandMotion motion(h.model, h.scheduler);
    IslandRootView root(h.model, motion, h.scheduler);
    root.resize(780, 440);
    root.show();
    h.model.start();
    passFrames(h, 2);
    const double resting = root.islandRect().width();

    h.model.pushBanner({"com.tinyspeck.slackmacgap", "Slack", "Bob", "hi"});
    passFrames(h, 2);
    EXPECT_NE(dynamic_cast<CompactIslandView*>(root.content()), nullptr);

    h.model.pushBanner({kWhatsApp, "WhatsApp", "Ada", "hello"});
    passFrames(h, 2);
    auto* shown = dynamic_cast<CompactNotificationIslandView*>(root.content());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->avatar()->notification().sender, "Ada");
    EXPECT_GT(root.islandRect().width(), resting);

    passFrames(h, 10);
    EXPECT_NE(dynamic_cast<CompactIslandView*>(root.content()), nullptr);
    EXPECT_DOUBLE_EQ(root.islandRect().width(), resting);
}
