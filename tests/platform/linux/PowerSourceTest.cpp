#include "platform/UPowerProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The display device of a discharging battery at 80 % with 1.5 h left.
QVariantMap battery()
{
    return {{"Type", 2u},
            {"IsPresent", true},
            {"Percentage", 80.0},
            {"State", 2u},
            {"TimeToEmpty", qlonglong(5400)},
            {"IconName", "battery-good"}};
}

QVariantMap with(QVariantMap map, const QString& key, const QVariant& value)
{
    if (value.isValid()) {
        map.insert(key, value);
    } else {
        map.remove(key);
    }
    return map;
}

}  // namespace

TEST(UPowerProperties, ReadsABatteryAndGivesTheFixedValuesForAnythingElse)
{
    const QVariantMap onBattery{{"OnBattery", true}};
    const QVariantMap onMains{{"OnBattery", false}};
    const PowerSource::State none;
    const struct {
        const char* why;
        QVariantMap display;
        QVariantMap daemon;
        PowerSource::State expected;
    } cases[] = {
        {"discharging on battery", battery(), onBattery, {true, 0.8, false, false, 5400.0}},
        {"charging on mains",
         with(with(battery(), "State", 1u), "TimeToEmpty", qlonglong(0)),
         onMains,
         {true, 0.8, true, true, 0.0}},
        {"full on mains is plugged in, not charging",
         with(battery(), "State", 4u),
         onMains,
         {true, 0.8, false, true, 5400.0}},
        {"a negative estimate is one still being made",
         with(battery(), "TimeToEmpty", qlonglong(-7)),
         onBattery,
         {true, 0.8, false, false, 0.0}},
        {"no estimate at all", with(battery(), "TimeToEmpty", {}), onBattery, {true, 0.8, false, false, std::nullopt}},
        {"an estimate of the wrong type is none",
         with(battery(), "TimeToEmpty", 5400.0),
         onBattery,
         {true, 0.8, false, false, std::nullopt}},
        {"a percentage beyond 100 reads full",
         with(battery(), "Percentage", 180.0),
         onBattery,
         {true, 1.0, false, false, 5400.0}},
        {"a negative percentage reads empty",
         with(battery(), "Percentage", -3.0),
         onBattery,
         {true, 0.0, false, false, 5400.0}},
        {"a desktop: the display device is of type unknown", with(battery(), "Type", 0u), onMains, none},
        {"a battery that is not present", with(battery(), "IsPresent", false), onBattery, none},
        {"nothing read yet", {}, {}, none},
        {"no OnBattery", battery(), {}, none},
        {"OnBattery of the wrong type", battery(), {{"OnBattery", 1u}}, none},
        {"Type of the wrong type", with(battery(), "Type", 2), onBattery, none},
        {"Percentage of the wrong type", with(battery(), "Percentage", 80u), onBattery, none},
        {"Percentage not a number", with(battery(), "Percentage", std::nan("")), onBattery, none},
        {"Percentage infinite", with(battery(), "Percentage", std::numeric_limits<double>::infinity()), onBattery,
         none},
        {"State as text", with(battery(), "State", "charging"), onBattery, none},
        {"IsPresent as a number", with(battery(), "IsPresent", 1u), onBattery, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(UPowerProperties::read(c.display, c.daemon), c.expected);
    }
}
