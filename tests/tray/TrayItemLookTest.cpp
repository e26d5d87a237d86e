#include "tray/TrayItemLook.h"

#include <gtest/gtest.h>

#include <optional>

using namespace TrayItemLook;

TEST(TrayItemLook, DomainIsTheHostWithoutWwwOrElseTheText)
{
    const struct {
        std::optional<QString> text;
        QString domain;
    } cases[] = {
        {"https://www.example.com/path?q=1", "example.com"},
        {"http://docs.example.org", "docs.example.org"},
        {"ftp://www.files.example.net/a", "files.example.net"},
        {"https://wwwexample.com", "wwwexample.com"},  // only "www." with its dot goes
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"not a link at all", "not a link at all"},
        {"", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(domain(c.text), c.domain) << c.text.value_or("(none)").toStdString();
}

TEST(TrayItemLook, SwatchReadsSixHexDigitsAfterTheFirstCharacter)
{
    const QColor gray = unreadableSwatch();
    const struct {
        std::optional<QString> text;
        QColor color;
        bool light;
    } cases[] = {
        {"#FFFFFF", QColor(255, 255, 255), true},
        {"#000000", QColor(0, 0, 0), false},
        {"#F34B38", QColor(0xF3, 0x4B, 0x38), false},
        {"#f34b38", QColor(0xF3, 0x4B, 0x38), false},
        {"x00ff80", QColor(0, 255, 128), true},     // whatever the first character is
        {"#969696", QColor(150, 150, 150), false},  // exactly 150: not above
        {"#979797", QColor(151, 151, 151), true},
        {"#12345", gray, false},
        {"#1234567", gray, false},
        {"#GG0000", gray, false},
        {"#+12345", gray, false},
        {"# 12345", gray, false},
        {"#１２３４５６", gray, false},  // full-width digits are no hex
        {"", gray, false},
        {std::nullopt, gray, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        EXPECT_EQ(swatchColor(c.text), c.color);
        EXPECT_EQ(swatchColor(c.text).alpha(), 255);
        EXPECT_EQ(swatchIsLight(c.text), c.light);
    }
}

TEST(TrayItemLook, RelativeTimeSaysNowWithinAMinuteEitherWayAndElseTheLargestUnit)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    constexpr qint64 minute = 60, hour = 3600, day = 86400;
    const struct {
        qint64 agoSeconds;  // negative: in the future
        const char* text;
    } cases[] = {
        {0, "now"},
        {30, "now"},
        {-30, "now"},
        {59, "now"},
        {60, "1 min. ago"},
        {5 * minute + 59, "5 min. ago"},
        {hour, "1 hr. ago"},
        {23 * hour, "23 hr. ago"},
        {day, "1 day ago"},
        {3 * day, "3 days ago"},
        {14 * day, "2 wk. ago"},
        {62 * day, "2 mo. ago"},
        {400 * day, "1 yr. ago"},
        {-2 * hour, "in 2 hr."},
        {-5 * minute, "in 5 min."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relativeTime(now.addSecs(-c.agoSeconds), now), QLatin1String(c.text)) << c.agoSeconds;
    }
}

TEST(TrayItemLook, OnlyItemsBackedByAFileOfKnownSizeShowTheirSize)
{
    const struct {
        TrayItemKind kind;
        qint64 bytes;
        bool shows;
        bool folder = false;
    } cases[] = {
        {TrayItemKind::text, 4096, false},       {TrayItemKind::link, 4096, false},
        {TrayItemKind::color, 4096, false},      {TrayItemKind::image, 1, true},
        {TrayItemKind::file, 0, false},          {TrayItemKind::file, 12'400'000, true},
        {TrayItemKind::screenshot, 512, true},   {TrayItemKind::screenRecording, -1, false},
        {TrayItemKind::file, 4096, false, true},  // a folder's entry, not what it holds
    };
    for (const auto& c : cases) {
        TrayItem item;
        item.kind = c.kind;
        item.byteSize = c.bytes;
        item.folder = c.folder;
        EXPECT_EQ(showsSize(item), c.shows) << rawValue(c.kind).toStdString() << " " << c.bytes;
    }
}

TEST(TrayItemLook, FileNameIsTheLastComponentOrFile)
{
    EXPECT_EQ(fileName(QString("/home/ada/Reports/Q3 plan.pdf")), "Q3 plan.pdf");
    EXPECT_EQ(fileName(std::nullopt), "File");
    // Another program's name as it is: an override that would turn it round shows instead.
    EXPECT_EQ(fileName(QStringLiteral("/home/ada/invoice\u202Efdp.exe")), QStringLiteral("invoice\\u{202E}fdp.exe"));
    TrayItem turned;
    turned.kind = TrayItemKind::file;
    turned.filePath = QStringLiteral("/home/ada/invoice\u202Efdp.exe");
    EXPECT_EQ(flashText(turned), QStringLiteral("invoice\\u{202E}fdp.exe"));
}
