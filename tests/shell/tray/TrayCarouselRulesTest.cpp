#include "shell/tray/TrayCarouselRules.h"

#include <QUrl>

#include <algorithm>

#include <gtest/gtest.h>

using namespace TrayCarouselRules;
using K = TrayItemKind;

namespace {

TrayItem item(K kind, std::optional<QString> text = {}, std::optional<QString> path = {}, bool pinned = false)
{
    TrayItem made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    made.text = std::move(text);
    made.filePath = std::move(path);
    made.pinned = pinned;
    return made;
}

QList<TrayItem> cards(int n)
{
    QList<TrayItem> list;
    for (int i = 0; i < n; ++i) list.append(item(K::text, QString::number(i)));
    return list;
}

QStringList titles(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& entry : entries) out.append(entry.action == MenuAction::separator ? "—" : entry.title);
    return out;
}

}  // namespace

TEST(TrayCarouselRules, SnapsACardToTheLeadingMarginWithinTheScrollableRange)
{
    // Five cards in a 500 wide strip: 24 + 5 × 132 + 4 × 10 + 24 = 748 wide, 248 to scroll.
    EXPECT_DOUBLE_EQ(contentWidth(5), 748);
    EXPECT_DOUBLE_EQ(maxOffset(5, 500), 248);
    EXPECT_DOUBLE_EQ(maxOffset(2, 500), 0);
    const struct {
        double offset;
        double rest;
        int focus;
    } cases[] = {
        {0, 0, 0}, {70, 0, 0}, {72, 142, 1}, {150, 142, 1}, {220, 248, 2}, {248, 248, 2}, {400, 248, 3}, {-30, 0, 0},
    };
    for (const auto& each : cases) {
        EXPECT_DOUBLE_EQ(snapped(each.offset, 5, 500), each.rest) << each.offset;
        EXPECT_EQ(focusIndex(each.offset, 5), each.focus) << each.offset;
    }
    EXPECT_EQ(focusIndex(100, 0), std::nullopt);
    EXPECT_DOUBLE_EQ(cardX(2, 142), 24 + 142);
}

// The ends fade over 6 % of the strip, but never over a card resting on the margin: on the
// island's wide card 6 % reached into the first card.
TEST(TrayCarouselRules, TheEndsFadeShortOfACardAtRest)
{
    for (const double width : {200.0, 400.0, 442.0, 560.0, 740.0}) {
        const double reach = fadeFraction(width) * width;
        EXPECT_LE(reach, cardX(0, 0)) << width;
        EXPECT_NEAR(reach, std::min(0.06 * width, margin), 1e-9) << width;
    }
}

TEST(TrayCarouselRules, WheelScrollsAlongTheLargerAxisNotchesByACard)
{
    const struct {
        QPointF angle, pixel;
        double points;
    } cases[] = {
        {{0, -120}, {}, pitch},      // wheel down: towards later cards
        {{0, 240}, {}, -2 * pitch},  // two notches up
        {{-120, 0}, {}, pitch},      // Shift+wheel as the server sends it: sideways
        {{0, -120}, {-30, 4}, 30},   // precise deltas win over the angle
        {{}, {3, -40}, 40},          // a mostly vertical touchpad swipe still scrolls
    };
    for (const auto& each : cases) EXPECT_DOUBLE_EQ(wheelPoints(each.angle, each.pixel), each.points);
}

TEST(TrayCarouselRules, FocusStaysOnAShownCardAndFallsToTheFirstOtherwise)
{
    const QList<TrayItem> list = cards(3);
    EXPECT_EQ(focusAfterChange(list, list[2].id), list[2].id);
    EXPECT_EQ(focusAfterChange(list, QUuid::createUuid()), list[0].id);
    EXPECT_EQ(focusAfterChange(list, std::nullopt), list[0].id);
    EXPECT_EQ(focusAfterChange({}, list[1].id), std::nullopt);
}

TEST(TrayCarouselRules, ClicksCopyToggleOrAddARange)
{
    const QList<TrayItem> list = cards(6);
    const auto id = [&](int i) { return list[i].id; };

    // Shift from the fifth back to the second adds the second to fifth, keeps the rest and the anchor.
    QSet<QUuid> selection{id(0)};
    std::optional<QUuid> anchor = id(4);
    EXPECT_EQ(click(list, id(1), {.shift = true}, selection, anchor), ClickEffect::rangeAdded);
    EXPECT_EQ(selection, (QSet<QUuid>{id(0), id(1), id(2), id(3), id(4)}));
    EXPECT_EQ(anchor, id(4));

    // Shift on the anchor itself adds just that card.
    selection.clear();
    EXPECT_EQ(click(list, id(4), {.shift = true}, selection, anchor), ClickEffect::rangeAdded);
    EXPECT_EQ(selection, QSet<QUuid>{id(4)});

    // Command adds and anchors; Command on a selected card removes it and leaves the anchor.
    EXPECT_EQ(click(list, id(2), {.command = true}, selection, anchor), ClickEffect::toggled);
    EXPECT_EQ(anchor, id(2));
    EXPECT_EQ(click(list, id(4), {.command = true}, selection, anchor), ClickEffect::toggled);
    EXPECT_EQ(selection, QSet<QUuid>{id(2)});
    EXPECT_EQ(anchor, id(2));

    // A plain click copies, anchors, and leaves the selection alone.
    EXPECT_EQ(click(list, id(5), {}, selection, anchor), ClickEffect::copy);
    EXPECT_EQ(selection, QSet<QUuid>{id(2)});
    EXPECT_EQ(anchor, id(5));

    // An anchor that left the list: Shift+Command toggles, Shift alone copies.
    anchor = QUuid::createUuid();
    EXPECT_EQ(click(list, id(3), {.shift = true, .command = true}, selection, anchor), ClickEffect::toggled);
    EXPECT_TRUE(selection.contains(id(3)));
    anchor = QUuid::createUuid();
    EXPECT_EQ(click(list, id(0), {.shift = true}, selection, anchor), ClickEffect::copy);
    EXPECT_EQ(anchor, id(0));
}

TEST(TrayCarouselRules, MenuOffersWhatTheKindAllows)
{
    const struct {
        TrayItem item;
        QStringList expected;
    } cases[] = {
        {item(K::link, "https://a.example", {}, true), {"Copy", "Open in Browser", "Unpin", "—", "Remove"}},
        {item(K::screenshot, {}, "/tmp/shot.png"),
         {"Copy", "Open", "Pin", "Reveal in File Manager", "Send to device", "—", "Remove"}},
        {item(K::image), {"Copy", "Open", "Pin", "—", "Remove"}},
        {item(K::color, "#FFFFFF"), {"Copy", "Pin", "—", "Remove"}},
    };
    for (const auto& each : cases) EXPECT_EQ(titles(menuEntries(each.item, true)), each.expected);
    EXPECT_EQ(titles(menuEntries(item(K::screenshot, {}, "/tmp/shot.png"), false)),
              (QStringList{"Copy", "Open", "Pin", "Reveal in File Manager", "—", "Remove"}))
        << "no device in reach: no way to send";
    EXPECT_TRUE(menuEntries(item(K::text)).last().destructive);
}

TEST(TrayCarouselRules, OneCardDragCarriesItsPayloadByKind)
{
    const auto colour = dragData(item(K::color, "#0A84FF"));
    EXPECT_EQ(colour->text(), "#0A84FF");
    EXPECT_FALSE(colour->hasUrls());

    EXPECT_EQ(dragData(item(K::text))->text(), "");

    const auto link = dragData(item(K::link, "https://lumeva.app/changelog"));
    EXPECT_EQ(link->urls(), QList<QUrl>{QUrl("https://lumeva.app/changelog")});

    const auto notALink = dragData(item(K::link, "not a link"));
    EXPECT_FALSE(notALink->hasUrls());
    EXPECT_EQ(notALink->text(), "not a link");

    const auto file = dragData(item(K::file, {}, "/tmp/report final.pdf"));
    EXPECT_EQ(file->urls(), QList<QUrl>{QUrl::fromLocalFile("/tmp/report final.pdf")});

    // A capture without a file goes out as its caption.
    EXPECT_EQ(dragData(item(K::screenshot))->text(), "Screenshot");
}
