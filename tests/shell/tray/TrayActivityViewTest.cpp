#include "shell/tray/TrayActivityView.h"

#include "shell/PaintCounter.h"
#include "shell/kit/IslandLabel.h"
#include "shell/tray/TrayCard.h"
#include "shell/tray/TrayCarousel.h"
#include "skins/FrontmostAppMonitor.h"
#include "support/AppModelHarness.h"
#include "support/FakeIslandStage.h"
#include "support/SettingsFixture.h"
#include "tray/TrayStore.h"
#include "tray/TrayThumbnails.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using K = TrayItemKind;
using Pattern = HapticPerformer::Pattern;

namespace {

// The expanded tray on a real store, on screen (offscreen), on a virtual clock. The store's
// clipboard writes are kept instead of reaching the desktop, and what the tray asks of the
// island is noted.
struct TrayPanelFixture : SettingsFixture {
    TrayPanelFixture()
    {
        Haptics::install(&settings, &haptics);
        tray().putOnClipboard = [this](std::unique_ptr<QMimeData> data) { copied.push_back(data->text()); };
    }
    ~TrayPanelFixture() { Haptics::install(nullptr, nullptr); }

    TrayStore& tray() { return store; }

    std::unique_ptr<TrayActivityView> make()
    {
        return std::make_unique<TrayActivityView>(
            store, thumbnails, drops, front, settings, scheduler,
            TrayActions{.reveal = [this](const QList<QUrl>& files) { revealed.append(files); },
                        .send = [this](const QList<QUrl>& files) { sent.append(files); },
                        .canSend = [this] { return deviceInReach; },
                        .chordHeard = chordHeard});
    }

    TrayItem add(K kind, const QString& text, int minutesAgo, bool pinned = false,
                 std::optional<QString> path = std::nullopt)
    {
        TrayItem item;
        item.id = QUuid::createUuid();
        item.kind = kind;
        if (!path) item.text = text;
        item.filePath = std::move(path);
        item.capturedAt = scheduler.clock().wallNow().addSecs(-60 * minutesAgo);
        item.pinned = pinned;
        QList<TrayItem> items = tray().items();
        items.append(item);
        tray().setItems(items);
        return item;
    }

    TrayActivityView& show()
    {
        view = make();
        view->resize(684, 264);
        view->show();
        settle();
        return *view;
    }

    void settle()
    {
        advance(3);
        QCoreApplication::processEvents();
    }

    QStringList pillNames() const
    {
        QStringList names;
        for (QAbstractButton* pill : view->pills()) names.append(pill->accessibleName());
        return names;
    }

    QList<QUuid> stripIDs() const
    {
        QList<QUuid> ids;
        for (const TrayItem& item : view->carousel()->items()) ids.append(item.id);
        return ids;
    }

    void advance(double seconds) { scheduler.advance(seconds); }

    RecordingHaptics haptics;
    TrayStore store{scheduler, dir.filePath("Tray")};
    TrayThumbnails thumbnails{scheduler};
    FakeIslandStage island;
    FileDropController drops{scheduler, island};
    FrontmostAppMonitor front;
    bool deviceInReach = false;
    bool chordHeard = true;
    QList<QList<QUrl>> revealed;
    QList<QList<QUrl>> sent;
    std::vector<QString> copied;
    std::unique_ptr<TrayActivityView> view;
};

// A click at `at` in `root`, delivered as the window delivers it: to the widget under the point,
// and on to its parents while they leave it.
void clickAt(QWidget& root, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = root.childAt(at);
    if (!target) target = &root;
    QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(&root, at));
}

QPoint centreOf(TrayCarousel& strip, const QUuid& id) { return strip.card(id)->geometry().center(); }

bool sendKey(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    press.setAccepted(false);
    QApplication::sendEvent(&widget, &press);
    return press.isAccepted();
}

void wheel(QWidget& widget, QPoint angle, QPoint pixels = {})
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(at, widget.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST(TrayActivityView, PillsAndTheStripFollowTheSearch)
{
    TrayPanelFixture f;
    f.add(K::text, "alpha note", 1);
    f.add(K::text, "beta note", 2);
    f.add(K::link, "https://alpha.example", 3);
    f.add(K::color, "#FFFFFF", 4);
    TrayActivityView& view = f.show();
    EXPECT_EQ(f.pillNames(), (QStringList{"All 4", "Texts 2", "Links 1", "Colors 1"}));

    view.searchField()->setText("alpha");
    f.settle();
    EXPECT_EQ(view.query(), "alpha");
    EXPECT_EQ(f.pillNames(), (QStringList{"All 2", "Texts 1", "Links 1"}));
    EXPECT_EQ(view.carousel()->items().size(), 2);

    // The chosen kind keeps its filter when its pill goes; nothing shows and the panel says why.
    view.tapPill(K::link);
    view.searchField()->setText("beta");
    f.settle();
    EXPECT_EQ(view.filter(), K::link);
    EXPECT_EQ(f.pillNames(), (QStringList{"All 1", "Texts 1"}));
    EXPECT_FALSE(view.carousel()->isVisible());
    EXPECT_EQ(view.shownEmptyText(), "No matches");
}

TEST(TrayActivityView, AnEmptyTrayShowsTheHintAllWithZeroAndNoTrash)
{
    TrayPanelFixture f;
    TrayActivityView& view = f.show();
    EXPECT_EQ(f.pillNames(), QStringList{"All 0"});
    EXPECT_FALSE(view.clearButton()->isVisible());
    EXPECT_EQ(view.accessibleName(),
              "Copy anything — it lands here. Press Ctrl+Alt and let go, or hold Ctrl and swipe down over the notch.");
}

// The chord's badge beside the search shows only where the chord reaches the app from any window.
TEST(TrayActivityView, TheChordsBadgeShowsOnlyWhereTheChordIsHeard)
{
    for (const bool heard : {true, false}) {
        TrayPanelFixture f;
        f.chordHeard = heard;
        TrayActivityView& view = f.show();
        QWidget* badge = nullptr;
        for (QWidget* child : view.findChildren<QWidget*>())
            if (child->accessibleName() == QStringLiteral("Ctrl+Alt")) badge = child;
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->isVisible(), heard);
    }
}

TEST(TrayActivityView, CopyTwoWithOneCardFilteredOutCopiesOne)
{
    TrayPanelFixture f;
    const TrayItem text = f.add(K::text, "kept", 1);
    const TrayItem link = f.add(K::link, "https://hidden.example", 2);
    TrayActivityView& view = f.show();
    view.setSelection({text.id});
    EXPECT_FALSE(view.copyButton()->isVisible());
    view.setSelection({text.id, link.id});
    view.tapPill(K::text);
    f.settle();
    ASSERT_TRUE(view.copyButton()->isVisible());
    EXPECT_EQ(view.copyButton()->text(), "Copy 2");

    const int ticks = f.haptics.ticks();
    view.copyButton()->click();
    ASSERT_EQ(f.copied.size(), 1u);
    EXPECT_EQ(f.copied.back(), "kept");
    EXPECT_EQ(f.haptics.ticks(), ticks + 1);
    EXPECT_TRUE(view.selection().isEmpty());
}

TEST(TrayActivityView, ClearAsksInsideTheIslandAndEmptiesPinnedItemsToo)
{
    TrayPanelFixture f;
    const TrayItem pinned = f.add(K::text, "pinned", 1, true);
    f.add(K::text, "loose", 2);
    TrayActivityView& view = f.show();
    view.setSelection({pinned.id});

    view.clearButton()->click();
    ASSERT_TRUE(view.isConfirmingClear());
    EXPECT_EQ(view.clearConfirmation()->accessibleName(), "Clear all 2 items?");
    EXPECT_EQ(view.clearConfirmation()->window(), view.window());  // drawn in the island, no window
    // Escape answers the question first, and changes nothing.
    EXPECT_TRUE(sendKey(view, Qt::Key_Escape));
    EXPECT_FALSE(view.isConfirmingClear());
    EXPECT_EQ(f.tray().items().size(), 2);
    EXPECT_EQ(view.selection().size(), 1);

    view.askToClear();
    auto buttons = view.clearConfirmation()->findChildren<QAbstractButton*>();
    const auto clear = std::find_if(buttons.begin(), buttons.end(),
                                    [](QAbstractButton* button) { return button->text() == "Clear Tray"; });
    ASSERT_NE(clear, buttons.end());
    (*clear)->click();
    EXPECT_TRUE(f.tray().items().isEmpty());
    EXPECT_TRUE(view.selection().isEmpty());
    EXPECT_FALSE(view.isConfirmingClear());
}

TEST(TrayActivityView, EscapeDropsTheSelectionAndOtherwisePassesOn)
{
    TrayPanelFixture f;
    const TrayItem item = f.add(K::text, "one", 1);
    TrayActivityView& view = f.show();
    EXPECT_FALSE(sendKey(view, Qt::Key_Escape));
    view.setSelection({item.id});
    EXPECT_TRUE(sendKey(view, Qt::Key_Escape));
    EXPECT_TRUE(view.selection().isEmpty());

    // Typing on the panel searches.
    QTest::keyClicks(&view, "on");
    EXPECT_EQ(view.query(), "on");
    EXPECT_TRUE(view.searchField()->hasFocus() || !view.isActiveWindow());

    // Typed into the search field, Escape still reaches the panel.
    view.setSelection({item.id});
    EXPECT_TRUE(sendKey(*view.searchField(), Qt::Key_Escape));
    EXPECT_TRUE(view.selection().isEmpty());
}

TEST(TrayActivityView, TheChosenPillSitsOnTheWhiteCapsuleThatGlidesToATappedOne)
{
    TrayPanelFixture f;
    f.add(K::text, "a", 1);
    f.add(K::link, "https://a.example", 2);
    TrayActivityView& view = f.show();
    const auto whiteIn = [&](int pill) {
        // On the island's black body.
        QImage shot(view.size(), QImage::Format_RGB32);
        shot.fill(Qt::black);
        view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect frame(view.pills()[pill]->mapTo(&view, QPoint(0, 0)), view.pills()[pill]->size());
        int white = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x) white += qGray(shot.pixel(x, y)) > 230;
        return white;
    };
    EXPECT_GT(whiteIn(0), 100);
    EXPECT_EQ(whiteIn(1), 0);

    const int ticks = f.haptics.ticks();
    view.tapPill(K::text);
    EXPECT_EQ(f.haptics.ticks(), ticks + 1);
    f.advance(0.1);  // on its way
    EXPECT_GT(whiteIn(0), 0);
    EXPECT_GT(whiteIn(1), 0);
    f.settle();
    EXPECT_EQ(whiteIn(0), 0);
    EXPECT_GT(whiteIn(1), 100);
}

TEST(TrayActivityView, ShowingPreselectsThePillTheAppInFrontTakes)
{
    const struct {
        const char* app;
        std::optional<K> filter;
    } cases[] = {
        {"com.figma.Desktop", K::image}, {"org.gnome.Terminal", std::nullopt}, {"org.mozilla.firefox", K::link}};
    for (const auto& each : cases) {
        TrayPanelFixture f;
        f.add(K::link, "https://a.example", 1);
        f.add(K::image, "", 2, false, QStringLiteral("/tmp/picture.png"));
        f.front.setApp(FrontmostApp{each.app, each.app, 1, {}});
        EXPECT_EQ(f.show().filter(), each.filter) << each.app;
    }
}

TEST(TrayActivityView, CopiedFlashLastsOnePointTwoSecondsFromTheLatestCopy)
{
    TrayPanelFixture f;
    const TrayItem a = f.add(K::text, "a", 1);
    const TrayItem b = f.add(K::text, "b", 2);
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();

    clickAt(strip, centreOf(strip, a.id));
    EXPECT_EQ(f.copied, std::vector<QString>{"a"});
    EXPECT_EQ(view.copiedID(), a.id);
    EXPECT_TRUE(strip.card(a.id)->isCopied());
    f.advance(0.5);
    clickAt(strip, centreOf(strip, b.id));
    f.advance(0.7);  // 1.2 s after A: the flash is B's
    EXPECT_EQ(view.copiedID(), b.id);
    EXPECT_TRUE(strip.card(b.id)->isCopied());
    EXPECT_FALSE(strip.card(a.id)->isCopied());
    f.advance(0.5);
    EXPECT_EQ(view.copiedID(), std::nullopt);
    EXPECT_FALSE(strip.card(b.id)->isCopied());
}

TEST(TrayActivityView, ShiftAndCtrlClicksSelectAndTheDayRowCountsThem)
{
    TrayPanelFixture f;
    QList<TrayItem> items;
    for (int i = 0; i < 4; ++i) items.append(f.add(K::text, QString::number(i), i + 1));
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();

    clickAt(strip, centreOf(strip, items[0].id));  // a plain click copies and anchors
    clickAt(strip, centreOf(strip, items[2].id), Qt::ShiftModifier);
    EXPECT_EQ(view.selection(), (QSet<QUuid>{items[0].id, items[1].id, items[2].id}));
    EXPECT_EQ(view.copyButton()->text(), "Copy 3");
    f.settle();
    EXPECT_TRUE(view.clearSelectionButton()->isVisible());

    // With several cards selected a selected card's overlay takes the clicks: Ctrl deselects it.
    ASSERT_NE(strip.dragSource(items[1].id), nullptr);
    EXPECT_EQ(strip.dragSource(items[3].id), nullptr);
    clickAt(strip, centreOf(strip, items[3].id), Qt::ControlModifier);
    EXPECT_TRUE(view.selection().contains(items[3].id));
    EXPECT_EQ(f.copied.size(), 1u);

    // A plain click on a selected card copies it and keeps the selection; Ctrl takes it out.
    clickAt(strip, centreOf(strip, items[1].id));
    EXPECT_EQ(f.copied.back(), "1");
    EXPECT_EQ(view.selection().size(), 4);
    clickAt(strip, centreOf(strip, items[1].id), Qt::ControlModifier);
    EXPECT_EQ(view.selection(), (QSet<QUuid>{items[0].id, items[2].id, items[3].id}));

    // The clear button takes a click down to its lower edge, just above the strip's cards.
    QAbstractButton* clear = view.clearSelectionButton();
    clickAt(view, clear->mapTo(&view, QPoint(clear->width() / 2, clear->height() - 1)));
    EXPECT_TRUE(view.selection().isEmpty());
    EXPECT_EQ(strip.dragSource(items[0].id), nullptr);
    f.settle();
    EXPECT_FALSE(view.clearSelectionButton()->isVisible());
}

TEST(TrayActivityView, RemovingTheFocusedCardFocusesTheFirst)
{
    TrayPanelFixture f;
    QList<TrayItem> items;
    for (int i = 0; i < 5; ++i) items.append(f.add(K::text, QString::number(i), i + 1));
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();
    EXPECT_EQ(strip.focusedID(), items[0].id);
    EXPECT_EQ(view.focusedDay(), "Today");

    strip.scrollTo(items[2].id);
    f.settle();
    EXPECT_EQ(strip.focusedID(), items[2].id);
    EXPECT_TRUE(strip.card(items[2].id)->isFocused());

    const int detents = f.haptics.count(Pattern::levelChange);
    f.tray().remove(items[2]);
    EXPECT_EQ(strip.focusedID(), items[0].id);
    EXPECT_EQ(f.haptics.count(Pattern::levelChange), detents + 1);
    // The strip glides back to the first card without focusing the ones it passes.
    f.settle();
    EXPECT_EQ(f.haptics.count(Pattern::levelChange), detents + 1);
    EXPECT_DOUBLE_EQ(strip.offset(), 0);
    EXPECT_TRUE(strip.card(items[0].id)->isFocused());
}

TEST(TrayActivityView, CardsLeaveShrinkingAndArriveGrowing)
{
    TrayPanelFixture f;
    const TrayItem a = f.add(K::text, "a", 1);
    const TrayItem b = f.add(K::text, "b", 2);
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();
    TrayCard* leaving = strip.card(b.id);

    f.tray().remove(b);
    f.advance(0.05);
    EXPECT_EQ(strip.card(b.id), nullptr);
    ASSERT_TRUE(strip.cards().contains(leaving));
    EXPECT_LT(leaving->presenceScale(), 1);
    EXPECT_GT(leaving->presenceScale(), 0.88);
    f.settle();
    EXPECT_EQ(strip.cards().size(), 1);

    f.add(K::text, "c", 0);
    f.advance(0.02);
    TrayCard* arriving = strip.card(f.tray().items().last().id);
    ASSERT_NE(arriving, nullptr);
    EXPECT_LT(arriving->presenceOpacity(), 1);
    EXPECT_GE(arriving->presenceScale(), 0.92 - 1e-9);
    f.settle();
    EXPECT_DOUBLE_EQ(arriving->presenceScale(), 1);
    EXPECT_EQ(f.stripIDs().last(), a.id);
}

// The first day comes with the strip, in the picture the opening island takes of it at once;
// the days the strip scrolls to fade in.
TEST(TrayActivityView, TheFirstDayShowsAtOnceAndTheNextFadesIn)
{
    TrayPanelFixture f;
    for (int i = 0; i < 8; ++i) f.add(K::text, QString::number(i), i == 0 ? 1 : 24 * 60 * i);
    const std::unique_ptr<TrayActivityView> shown = f.make();
    TrayActivityView& view = *shown;
    view.resize(684, 264);
    view.show();
    const auto fading = [&view](const QString& day) {
        for (const IslandLabel* label : view.findChildren<IslandLabel*>()) {
            if (label->text() == day && label->isVisibleTo(&view))
                return label->graphicsEffect() && label->graphicsEffect()->isEnabled();
        }
        ADD_FAILURE() << day.toStdString() << " is not shown";
        return false;
    };
    EXPECT_FALSE(fading("Today"));
    f.settle();
    wheel(*view.carousel(), {0, -120});
    f.advance(0.05);
    EXPECT_TRUE(fading("Yesterday"));
}

TEST(TrayActivityView, WheelScrollsAndTheStripSnapsWhenTheWheelRests)
{
    TrayPanelFixture f;
    QList<TrayItem> items;
    // A day apart each, the first just now.
    for (int i = 0; i < 8; ++i) items.append(f.add(K::text, QString::number(i), i == 0 ? 1 : 24 * 60 * i));
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();
    EXPECT_EQ(view.focusedDay(), "Today");

    wheel(strip, {0, -120});  // one notch down: one card on
    EXPECT_DOUBLE_EQ(strip.offset(), 142);
    EXPECT_EQ(strip.focusedID(), items[1].id);
    EXPECT_EQ(view.focusedDay(), "Yesterday");
    wheel(strip, {}, {-50, 0});  // a touchpad nudge that leaves the strip between cards
    EXPECT_DOUBLE_EQ(strip.offset(), 192);
    EXPECT_TRUE(strip.isWaitingToSnap());
    f.advance(0.1);
    EXPECT_DOUBLE_EQ(strip.offset(), 192);  // still scrolling
    f.settle();
    EXPECT_DOUBLE_EQ(strip.offset(), 142);
    EXPECT_EQ(strip.focusedID(), items[1].id);
    EXPECT_FALSE(strip.isMoving());

    // A scroll past either end stays within the strip.
    for (int i = 0; i < 5; ++i) wheel(strip, {0, 240});
    f.settle();
    EXPECT_DOUBLE_EQ(strip.offset(), 0);
}

TEST(TrayActivityView, CardsExistForWhatIsOnScreenAndPassOnAsTheStripScrolls)
{
    TrayPanelFixture f;
    QList<TrayItem> items;
    for (int i = 0; i < 60; ++i) items.append(f.add(K::text, QString::number(i), i + 1));
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();
    ASSERT_EQ(strip.items().size(), 60);
    const auto made = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return strip.findChildren<TrayCard*>().size();
    };
    EXPECT_LE(made(), 10);
    EXPECT_GE(strip.cards().size(), 4);
    ASSERT_NE(strip.card(strip.items().first().id), nullptr);
    EXPECT_EQ(strip.card(strip.items().last().id), nullptr);

    const TrayItem last = strip.items().last();
    strip.scrollTo(last.id);
    f.settle();
    TrayCard* card = strip.card(last.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->item().id, last.id);
    EXPECT_TRUE(card->isFocused());
    EXPECT_EQ(strip.card(strip.items().first().id), nullptr);
    EXPECT_LE(made(), 14);  // the cards on screen and a few spares, not one per item

    // A card passed on acts for its new item.
    emit card->pinRequested();
    const QList<TrayItem> after = f.tray().items();
    const auto pinned =
        std::find_if(after.begin(), after.end(), [&](const TrayItem& item) { return item.id == last.id; });
    ASSERT_NE(pinned, after.end());
    EXPECT_TRUE(pinned->pinned);
}

TEST(TrayActivityView, MenuEntriesActOnTheCard)
{
    TrayPanelFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a picture");
    file.close();
    const TrayItem shot = f.add(K::screenshot, "", 1, false, path);
    const TrayItem text = f.add(K::text, "words", 2);
    TrayActivityView& view = f.show();

    const auto titlesOf = [](const QMenu& menu) {
        QStringList titles;
        for (QAction* action : menu.actions()) titles.append(action->isSeparator() ? "—" : action->text());
        return titles;
    };
    EXPECT_EQ(titlesOf(*std::unique_ptr<QMenu>(view.carousel()->menuFor(shot.id))),
              (QStringList{"Copy", "Open", "Pin", "Reveal in File Manager", "—", "Remove"}))
        << "no device in reach: no way to send";
    f.deviceInReach = true;
    std::unique_ptr<QMenu> menu(view.carousel()->menuFor(shot.id));
    QAction* reveal = nullptr;
    QAction* send = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Reveal in File Manager") reveal = action;
        if (action->text() == "Send to device") send = action;
    }
    EXPECT_EQ(titlesOf(*menu),
              (QStringList{"Copy", "Open", "Pin", "Reveal in File Manager", "Send to device", "—", "Remove"}));

    ASSERT_NE(reveal, nullptr);
    reveal->trigger();
    ASSERT_EQ(f.revealed.size(), 1);
    EXPECT_EQ(f.revealed[0], QList<QUrl>{QUrl::fromLocalFile(path)});
    ASSERT_NE(send, nullptr);
    send->trigger();
    ASSERT_EQ(f.sent.size(), 1);
    EXPECT_EQ(f.sent[0], QList<QUrl>{QUrl::fromLocalFile(path)});

    std::unique_ptr<QMenu> textMenu(view.carousel()->menuFor(text.id));
    textMenu->actions().last()->trigger();  // Remove
    EXPECT_EQ(f.tray().items().size(), 1);
}

TEST(TrayActivityView, DraggingOneCardCarriesItsContent)
{
    TrayPanelFixture f;
    const TrayItem colour = f.add(K::color, "#0A84FF", 1);
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();
    QString dragged;
    strip.setDragRunner([&](std::unique_ptr<QMimeData> data, const QPixmap&) {
        dragged = data->text();
        return Qt::CopyAction;
    });
    const QPoint at = centreOf(strip, colour.id);
    QMouseEvent press(QEvent::MouseButtonPress, at, strip.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&strip, &press);
    const QPoint away = at + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent move(QEvent::MouseMove, away, strip.mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &move);
    EXPECT_EQ(dragged, "#0A84FF");
    QMouseEvent release(QEvent::MouseButtonRelease, away, strip.mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&strip, &release);
    EXPECT_TRUE(f.copied.empty());  // a drag is no click
}

TEST(TrayActivityView, DroppedFilesGoIntoTheTrayInOneCall)
{
    TrayPanelFixture f;
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char* name : {"one.txt", "two.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    TrayActivityView& view = f.show();

    const int ticks = f.haptics.ticks();
    view.stash({urls[0], QUrl("https://example.com/page"), urls[1], QUrl::fromLocalFile(dir.filePath("gone"))});
    ASSERT_EQ(f.tray().items().size(), 2);
    EXPECT_EQ(f.tray().items()[0].filePath, urls[0].toLocalFile());  // in drop order, the first in front
    EXPECT_EQ(f.tray().items()[1].filePath, urls[1].toLocalFile());
    EXPECT_EQ(f.haptics.ticks(), ticks + 1);

    view.stash({QUrl("https://example.com/other"), QUrl::fromLocalFile(dir.filePath("gone"))});
    EXPECT_EQ(f.tray().items().size(), 2);
    EXPECT_EQ(f.haptics.ticks(), ticks + 1);
}

// In the app the dropped files are looked at aside: the drop returns at once, and they reach
// the tray afterwards, also when the panel closed meanwhile.
TEST(TrayActivityView, FilesDroppedOnThePanelAreLookedAtAside)
{
    TrayPanelFixture f;
    f.drops.setChecksOnWorker(true);
    QTemporaryDir dir;
    QFile file(dir.filePath("one.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QUrl url = QUrl::fromLocalFile(file.fileName());
    TrayActivityView& view = f.show();
    const int ticks = f.haptics.ticks();

    view.stash({url});
    EXPECT_TRUE(f.tray().items().isEmpty()) << "looked at on the GUI thread";
    f.view.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.tray().items().isEmpty(); }, 10'000));
    EXPECT_EQ(f.tray().items()[0].filePath, url.toLocalFile());
    EXPECT_EQ(f.haptics.ticks(), ticks + 1);
}

// A file whose name is no UTF-8 can't go into the tray (nothing of the app can name it): the
// overlay says so while the drag is over the panel. A folder goes in, and knows it is one.
TEST(TrayActivityView, ADragSaysWhatItCannotStashAndAFolderGoesInAsOne)
{
    TrayPanelFixture f;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Invoices"));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath("Invoices"));
    const QUrl unnamed = QUrl::fromEncoded(QUrl::fromLocalFile(dir.path()).toEncoded() + "/caf%E9.txt");
    TrayActivityView& view = f.show();
    QMimeData files;
    files.setUrls({folder, unnamed});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_EQ(view.dropOverlay()->accessibleDescription(),
              QStringLiteral("caf\\xE9.txt can't be taken: its name is not valid UTF-8"));

    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    ASSERT_EQ(f.tray().items().size(), 1);
    EXPECT_EQ(f.tray().items()[0].filePath, folder.toLocalFile());
    EXPECT_TRUE(f.tray().items()[0].folder);

    // A drag of names that are all UTF-8 says nothing more.
    files.setUrls({folder});
    QDragEnterEvent again(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &again);
    EXPECT_EQ(view.dropOverlay()->accessibleDescription(), QString());
}

TEST(TrayActivityView, AFileDragOverThePanelShowsTheOverlay)
{
    TrayPanelFixture f;
    TrayActivityView& view = f.show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp")});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.isDropTargeted());
    f.settle();
    EXPECT_TRUE(view.dropOverlay()->isVisible());
    EXPECT_TRUE(view.dropOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    f.settle();
    EXPECT_FALSE(view.dropOverlay()->isVisible());

    QMimeData words;
    words.setText("just text");
    QDragEnterEvent text(QPoint(100, 100), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &text);
    EXPECT_FALSE(view.isDropTargeted());
}

TEST(TrayActivityView, LeftAloneItPaintsNothing)
{
    TrayPanelFixture f;
    f.tray().injectPreview();
    TrayActivityView& view = f.show();
    // Opened, the panel holds the keyboard without a blinking caret.
    QApplication::setActiveWindow(&view);
    view.setFocus();
    EXPECT_EQ(QApplication::focusWidget(), &view);
    const TrayItem first = view.carousel()->items().first();
    view.copy(first);  // a flash that ends by itself
    f.settle();
    PaintCounter paints(view);
    f.advance(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
}

// The strip's ends fade into the island's body over the cards: a card that changes repaints
// itself, not the whole strip drawn offscreen through a mask.
TEST(TrayActivityView, ACardThatChangesRepaintsAlone)
{
    TrayPanelFixture f;
    QList<TrayItem> items;
    for (int i = 0; i < 6; ++i) items.append(f.add(K::text, QString::number(i), i + 1));
    TrayActivityView& view = f.show();
    TrayCarousel& strip = *view.carousel();
    TrayCard* card = strip.card(items.at(2).id);
    ASSERT_TRUE(card);

    std::vector<std::unique_ptr<PaintCounter>> others;
    for (TrayCard* other : strip.cards())
        if (other != card) others.push_back(std::make_unique<PaintCounter>(*other));
    ASSERT_GE(others.size(), 3u);
    PaintCounter one(*card);
    card->update();
    QCoreApplication::processEvents();
    EXPECT_GE(one.count, 1);
    int otherPaints = 0;
    for (const auto& counter : others) otherPaints += counter->count;
    EXPECT_EQ(otherPaints, 0) << "no other card";
}
