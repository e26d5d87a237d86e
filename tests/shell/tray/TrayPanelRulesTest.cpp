#include "shell/tray/TrayPanelRules.h"

#include "platform/AppIdentity.h"

#include <QLocale>

#include <gtest/gtest.h>

using K = TrayItemKind;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 0));  // a Thursday afternoon, local time

TrayItem item(const char* name, K kind, int minutesAgo, bool pinned = false)
{
    TrayItem made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    made.text = QString::fromLatin1(name);
    made.capturedAt = kNow.addSecs(-60 * minutesAgo);
    made.pinned = pinned;
    return made;
}

QStringList names(const QList<TrayItem>& items)
{
    QStringList out;
    for (const TrayItem& each : items) out.append(*each.text);
    return out;
}

struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
    QLocale previous;
};

}  // namespace

TEST(TrayPanelRules, VisibleItemsFilterSearchAndPutPinnedFirstNewestFirst)
{
    // Store order on purpose not the display order; "twin" and "twin2" share a capture time.
    TrayItem twin = item("twin", K::text, 5);
    TrayItem twin2 = item("twin2", K::text, 5);
    const QList<TrayItem> store{
        item("old pin", K::link, 7 * 24 * 60, true),
        twin,
        item("fresh", K::text, 1),
        twin2,
        item("new pin", K::text, 30, true),
        item("swatch", K::color, 2),
    };
    const struct {
        std::optional<K> filter;
        QString query;
        QStringList expected;
    } cases[] = {
        {std::nullopt, "", {"new pin", "old pin", "fresh", "swatch", "twin", "twin2"}},
        {K::text, "", {"new pin", "fresh", "twin", "twin2"}},
        {std::nullopt, "TWIN", {"twin", "twin2"}},
        {K::link, "twin", {}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(names(TrayPanel::visibleItems(store, each.filter, each.query)), each.expected)
            << each.query.toStdString();
    }
}

TEST(TrayPanelRules, CountsFollowTheSearchButNotTheFilterAndPillsComeAndGo)
{
    const QList<TrayItem> store{item("alpha", K::text, 1), item("beta", K::text, 2), item("alpha.example", K::link, 3),
                                item("#FFFFFF", K::color, 4)};
    EXPECT_EQ(TrayPanel::count(store, std::nullopt, ""), 4);
    EXPECT_EQ(TrayPanel::count(store, K::text, ""), 2);
    EXPECT_EQ(TrayPanel::count(store, K::text, "alpha"), 1);
    EXPECT_EQ(TrayPanel::count(store, std::nullopt, "nothing like it"), 0);

    EXPECT_EQ(TrayPanel::pillKinds(store, ""), (QList<K>{K::text, K::link, K::color}));
    EXPECT_EQ(TrayPanel::pillKinds(store, "alpha"), (QList<K>{K::text, K::link}));
    EXPECT_TRUE(TrayPanel::pillKinds(store, "nothing like it").isEmpty());

    EXPECT_EQ(TrayPanel::pillLabel(std::nullopt), "All");
    EXPECT_EQ(TrayPanel::pillLabel(K::screenRecording), "Recordings");
    EXPECT_EQ(TrayPanel::pillLabel(K::color), "Colors");
}

TEST(TrayPanelRules, EmptyTextSaysWhyNothingShows)
{
    const QList<TrayItem> some{item("a", K::text, 1)};
    EXPECT_EQ(TrayPanel::emptyText(some, " "), "No matches");  // a typed space counts
    EXPECT_EQ(TrayPanel::emptyText({}, "x"), "No matches");
    EXPECT_EQ(TrayPanel::emptyText(some, ""), "Nothing of this type yet");
    EXPECT_EQ(TrayPanel::emptyText({}, ""),
              "Copy anything — it lands here. Press Ctrl+Alt and let go, or hold Ctrl and swipe down over the notch.");
}

TEST(TrayPanelRules, DestinationFilterPicksTheFirstKindTheAppTakesThatTheTrayHolds)
{
    const QList<TrayItem> imagesAndLinks{item("shot", K::image, 1), item("https://a.example", K::link, 2)};
    const QList<TrayItem> textsToo = imagesAndLinks + QList<TrayItem>{item("note", K::text, 3)};
    const struct {
        const char* app;
        QList<TrayItem> items;
        std::optional<K> expected;
    } cases[] = {
        {"com.figma.Desktop", imagesAndLinks, K::image},  // no colour held: the next kind
        {"org.gnome.Terminal", imagesAndLinks, std::nullopt},    {"com.Microsoft.VSCode", textsToo, K::text},
        {"com.google.Chrome", imagesAndLinks, K::link},          {"com.tinyspeck.slackmacgap", textsToo, K::text},
        {"com.tinyspeck.slackmacgap", imagesAndLinks, K::image}, {"org.example.calculator", textsToo, std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(TrayPanel::destinationFilter(QString::fromLatin1(each.app), each.items, std::nullopt, ""),
                  each.expected)
            << each.app;
    }
    // Linux apps in front, as their windows name themselves (desktop entry, class, instance).
    const QList<TrayItem> everything =
        textsToo + QList<TrayItem>{item("#F34B38", K::color, 4), item("/tmp/a.png", K::image, 5)};
    const struct {
        const char* desktopId;
        const char* wmClass;
        const char* wmInstance;
        std::optional<K> expected;
    } linuxApps[] = {
        {"org.gnome.Terminal", "Gnome-terminal", "gnome-terminal-server", K::text},
        {"", "konsole", "konsole", K::text},
        {"", "kitty", "kitty", K::text},
        {"", "Alacritty", "Alacritty", K::text},
        {"", "XTerm", "xterm", K::text},
        {"gimp", "Gimp-2.10", "gimp-2.10", K::color},
        {"", "Inkscape", "inkscape", K::color},
        {"", "krita", "krita", K::color},
        {"", "thunderbird", "Mail", K::text},
        {"", "Evolution", "evolution", K::text},
        {"", "libreoffice-calc", "libreoffice", K::text},
        {"", "Chromium", "chromium", K::link},
        {"", "firefox-esr", "Navigator", K::link},
        {"", "Gnome-calculator", "gnome-calculator", std::nullopt},
    };
    for (const auto& app : linuxApps) {
        const QString id = AppIdentity::bundleIdentifier(
            QString::fromLatin1(app.desktopId), QString::fromLatin1(app.wmClass), QString::fromLatin1(app.wmInstance));
        EXPECT_EQ(TrayPanel::destinationFilter(id, everything, std::nullopt, ""), app.expected) << app.wmClass;
    }
    // Nothing changes a choice already made, nor runs without an app.
    EXPECT_EQ(TrayPanel::destinationFilter(QString("com.figma.Desktop"), imagesAndLinks, K::link, ""), std::nullopt);
    EXPECT_EQ(TrayPanel::destinationFilter(QString("com.figma.Desktop"), imagesAndLinks, std::nullopt, "s"),
              std::nullopt);
    EXPECT_EQ(TrayPanel::destinationFilter(std::nullopt, imagesAndLinks, std::nullopt, ""), std::nullopt);
}

TEST(TrayPanelRules, DayLabelNamesTodayYesterdayOrTheDate)
{
    DefaultLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    EXPECT_EQ(TrayPanel::dayLabel(std::nullopt, kNow), "");
    EXPECT_EQ(TrayPanel::dayLabel(QDateTime(kNow.date(), QTime(0, 0)), kNow), "Today");
    EXPECT_EQ(TrayPanel::dayLabel(QDateTime(kNow.date().addDays(-1), QTime(23, 59)), kNow), "Yesterday");
    EXPECT_EQ(TrayPanel::dayLabel(QDateTime(QDate(2026, 3, 2), QTime(9, 0)), kNow), "Mon, Mar 2");
    // The same instant in UTC reads by the local calendar.
    EXPECT_EQ(TrayPanel::dayLabel(kNow.toUTC(), kNow), "Today");
}

TEST(TrayPanelRules, CopySeveralTakesOnlyVisibleSelectedItemsInStripOrder)
{
    const TrayItem a = item("a", K::text, 1), b = item("b", K::text, 2), hidden = item("c", K::link, 3);
    const QSet<QUuid> selection{b.id, a.id, hidden.id};
    EXPECT_EQ(names(TrayPanel::itemsToCopy({a, b}, selection)), (QStringList{"a", "b"}));
    EXPECT_EQ(names(TrayPanel::itemsToCopy({b}, {a.id, b.id})), (QStringList{"b"}));
}
