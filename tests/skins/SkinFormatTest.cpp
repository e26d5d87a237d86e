#include "skins/SkinFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(SkinFormat, Durations)
{
    struct Case {
        double seconds;
        const char* shortText;
        const char* longText;
    };
    const Case cases[] = {
        {0, "0:00", "0:00"},
        {59.9, "0:59", "0:59"},
        {125, "2:05", "2:05"},
        {3599, "59:59", "59:59"},
        {3600, "1:00:00", "1h 0m"},
        {3725, "1:02:05", "1h 2m"},
        {7325, "2:02:05", "2h 2m"},
        {90'061, "25:01:01", "25h 1m"},  // hours never wrap into days
        // Values no caller should give: no undefined conversion, a readable answer.
        {-5, "0:00", "0:00"},
        {-0.5, "0:00", "0:00"},
        {kNaN, "0:00", "0:00"},
        {kInfinity, "0:00", "0:00"},
        {-kInfinity, "0:00", "0:00"},
        {1e300, "2500000000000000:00:00", "2500000000000000h 0m"},  // clamped to 9e18 s
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinFormat::shortDuration(c.seconds), QLatin1String(c.shortText)) << c.seconds;
        EXPECT_EQ(SkinFormat::longDuration(c.seconds), QLatin1String(c.longText)) << c.seconds;
    }
}

TEST(SkinFormat, TokenCounts)
{
    struct Case {
        qint64 count;
        const char* tokens;
        const char* ring;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1.0k", "1.0k"},
        {15'360, "15.4k", "15.4k"},
        {99'999, "100.0k", "100.0k"},
        {100'000, "100.0k", "100k"},
        {778'000, "778.0k", "778k"},
        {999'999, "1000.0k", "1000k"},  // millions start at 1,000,000 exactly
        {1'000'000, "1.0M", "1.0M"},
        {2'500'000, "2.5M", "2.5M"},
        {9'999'999, "10.0M", "10.0M"},
        {10'000'000, "10.0M", "10M"},
        // Ties round as C does, to the even digit of the exact value.
        {15'250, "15.2k", "15.2k"},
        {100'500, "100.5k", "100k"},
        {10'500'000, "10.5M", "10M"},
        {-42, "-42", "-42"},
        {std::numeric_limits<qint64>::max(), "9223372036854.8M", "9223372036855M"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinFormat::tokens(c.count), QLatin1String(c.tokens)) << c.count;
        EXPECT_EQ(SkinFormat::ringTokens(c.count), QLatin1String(c.ring)) << c.count;
    }
}

TEST(SkinFormat, DecimalPointIsNeverTheLocales)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SkinFormat::tokens(1500), QStringLiteral("1.5k"));
    EXPECT_EQ(SkinFormat::ringTokens(2'500'000), QStringLiteral("2.5M"));
    QLocale::setDefault(previous);
}

TEST(SkinFormat, Ago)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        double secondsAgo;
        const char* expected;
    };
    const Case cases[] = {
        {30, "now"},     {59.99, "now"},      {60, "1m"},     {3599, "59m"},   {3600, "1h 0m"},
        {7500, "2h 5m"}, {86'399, "23h 59m"}, {86'400, "1d"}, {200'000, "2d"}, {-10, "now"},
    };
    for (const Case& c : cases) {
        const QDateTime date = now.addMSecs(-qRound64(c.secondsAgo * 1000));
        EXPECT_EQ(SkinFormat::ago(date, now), QLatin1String(c.expected)) << c.secondsAgo;
    }
    EXPECT_EQ(SkinFormat::ago(QDateTime(), now), QStringLiteral("now")) << "an invalid date";
}
