#include "sensing/SystemTelemetryService.h"

#include "foundation/VirtualScheduler.h"
#include "platform/AudioOutput.h"
#include "platform/fakes/FakeAudioOutput.h"
#include "platform/Backlight.h"
#include "platform/fakes/FakeBacklight.h"
#include "platform/PowerSource.h"
#include "platform/fakes/FakePowerSource.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <optional>
#include <vector>

namespace {

// One thing that happens to the service: a call, time passing, or a source announcing a value.
struct Step {
    enum Kind { start, stop, wait, audio, brightness, power } kind;
    double value = 0;  // seconds, volume, brightness (below 0: no backlight) or charge
    bool muted = false;
    bool plugged = false;
    bool charging = false;
};

Step start() { return {Step::start}; }
Step stop() { return {Step::stop}; }
Step wait(double seconds) { return {Step::wait, seconds}; }
Step volume(double level, bool muted = false) { return {Step::audio, level, muted}; }
Step light(double level) { return {Step::brightness, level}; }
Step power(double level, bool plugged, bool charging) { return {Step::power, level, false, plugged, charging}; }

QString describe(const SystemTelemetryEvent& event)
{
    switch (event.kind) {
    case SystemTelemetryEvent::Kind::audio:
        return QStringLiteral("audio %1%2").arg(event.audio.level, 0, 'f', 4).arg(event.audio.isMuted ? " muted" : "");
    case SystemTelemetryEvent::Kind::brightness:
        return QStringLiteral("brightness %1").arg(event.brightness, 0, 'f', 2);
    case SystemTelemetryEvent::Kind::power:
        return QStringLiteral("power %1%2%3")
            .arg(event.battery.level, 0, 'f', 2)
            .arg(event.battery.isPluggedIn ? " plugged" : "")
            .arg(event.battery.isCharging ? " charging" : "");
    default: return QStringLiteral("other");
    }
}

// The service on a virtual clock with fake sources: speakers at 0.5, the backlight at 0.5 and
// a battery at 0.8 on its own, until the steps say otherwise.
struct TelemetryRig {
    TelemetryRig()
    {
        audio.report({true, 0.5, false, "Speakers"});
        backlight.report(0.5);
        battery.report({true, 0.8, false, false, 3600.0});
    }

    void run(const Step& step)
    {
        switch (step.kind) {
        case Step::start: service.start(); break;
        case Step::stop: service.stop(); break;
        case Step::wait: scheduler.advance(step.value); break;
        case Step::audio: audio.report({true, step.value, step.muted, "Speakers"}); break;
        case Step::brightness:
            backlight.report(step.value < 0 ? std::nullopt : std::optional<double>(step.value));
            break;
        case Step::power: battery.report({true, step.value, step.charging, step.plugged, std::nullopt}); break;
        }
    }

    VirtualScheduler scheduler;
    FakeAudioOutput audio;
    FakeBacklight backlight;
    FakePowerSource battery;
    std::vector<QString> events;
    SystemTelemetryService service{scheduler, {audio, backlight, battery}, [this](const SystemTelemetryEvent& event) {
                                       events.push_back(describe(event));
                                   }};
};

struct RuleCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<QString> expected;
};

}  // namespace

TEST(SystemTelemetryService, ReportsChangesByTheRules)
{
    const RuleCase cases[] = {
        {"nothing before start, nothing in the silent period; its end reports only brightness moved from the first "
         "sample",
         {volume(0.9), start(), volume(0.7), light(0.9), power(0.8, true, true), wait(2), volume(0.6), wait(0.5)},
         {"brightness 0.90"}},
        {"0.005 is no change, 0.01 and a 1/16 step are one report each",
         {start(), wait(3), volume(0.505), volume(0.515), volume(0.5), volume(0.5625), volume(0.5625)},
         {"audio 0.5150", "audio 0.5000", "audio 0.5625"}},
        {"mute flips at one level report; a silent level reads as muted",
         {start(), wait(3), volume(0.5, true), volume(0.5, false), volume(0.0001), volume(0.0001)},
         {"audio 0.5000 muted", "audio 0.5000", "audio 0.0001 muted"}},
        {"an output above 100 % reads 1.0", {start(), wait(3), volume(1.5), volume(1.7)}, {"audio 1.0000"}},
        {"brightness in 0.02 steps reports at the third, then 0.05 from there, down as well",
         {start(), wait(3), light(0.52), light(0.54), light(0.56), light(0.58), light(0.60), light(0.62), light(0.57)},
         {"brightness 0.56", "brightness 0.62", "brightness 0.57"}},
        {"a move of exactly 0.05 counts though the subtraction gives a hair less",
         {start(), wait(3), light(0.45)},
         {"brightness 0.45"}},
        {"no backlight keeps the brightness and reports nothing",
         {start(), wait(3), light(-1), light(-1), volume(0.5)},
         {}},
        {"plug and charging flips report, the charge drifting does not",
         {start(), wait(3), power(0.79, false, false), power(0.79, true, false), power(0.79, true, true),
          power(0.85, true, true), power(0.85, false, false)},
         {"power 0.79 plugged", "power 0.79 plugged charging", "power 0.85"}},
        {"a second start begins the silent period again; stopping twice is harmless and stops following",
         {start(), wait(2), start(), wait(1), volume(0.7), wait(1.5), volume(0.8), stop(), stop(), volume(0.3),
          light(0.9), start(), wait(2.5), volume(0.4)},
         {"audio 0.8000", "brightness 0.90", "audio 0.4000"}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryRig rig;
        for (const Step& step : c.steps) rig.run(step);
        EXPECT_EQ(rig.events, c.expected);
        // Once the silent period is over, nothing waits on the clock: changes drive it all.
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    }
}

TEST(SystemTelemetryService, PublishesEverySampleAndTheFixedValuesOfMissingSources)
{
    TelemetryRig rig;
    rig.audio.report({});
    rig.battery.report({});
    rig.service.start();
    EXPECT_EQ(rig.service.audio(), AudioSnapshot{});
    EXPECT_EQ(rig.service.battery(), BatterySnapshot{});

    rig.scheduler.advance(3);
    rig.audio.report({true, 0.3, false, "  Head\u202Ephones\n"});
    rig.battery.report({true, 0.42, false, false, 90.0});
    EXPECT_EQ(rig.service.audio(), (AudioSnapshot{0.3, false, "Headphones"}));
    EXPECT_EQ(rig.service.battery(), (BatterySnapshot{0.42, false, false, 90.0}));
    EXPECT_EQ(rig.events, std::vector<QString>{"audio 0.3000"}) << "a device appearing is a change; a battery "
                                                                   "appearing unplugged is not";
}

TEST(SystemTelemetryService, LogsOneLinePerReportWithItsLevelInWholePercent)
{
    static QStringList lines;
    lines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("com.ardwent.halvern.telemetry=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QLatin1String(context.category) == QLatin1String("com.ardwent.halvern.telemetry")) lines << message;
        });

    TelemetryRig rig;
    rig.service.start();
    rig.scheduler.advance(3);
    rig.audio.report({true, 0.4, false, "Speakers %2"});
    rig.audio.report({true, 0.4, true, "Speakers %2"});
    rig.backlight.report(0.554);
    rig.battery.report({true, 0.8, true, true, std::nullopt});
    rig.battery.report({true, 0.8, false, false, std::nullopt});

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    EXPECT_EQ(lines, (QStringList{"audio Speakers %2 40%", "audio Speakers %2 40% muted", "brightness 55%",
                                  "power 80% charging", "power 80% on battery"}));
}

TEST(AudioSnapshot, DeviceNamesBecomePlainBoundedText)
{
    const QString longName = QString(200, u'x');
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {"Built-in Audio Analog Stereo", "Built-in Audio Analog Stereo"},
        {"", "Audio Output"},
        {" \t\n ", "Audio Output"},
        {"\u202E\u2066\u200F", "Audio Output"},
        {"Evil\u202Eenod.exe", "Evilenod.exe"},
        {"Line\nbreak\u2028and\u0007bell", "Line break andbell"},
        {"  spaced   out  ", "spaced out"},
        {"Caf\u00E9 \U0001F3A7", "Caf\u00E9 \U0001F3A7"},
        {longName, QString(119, u'x') + QChar(0x2026)},
        {QString(118, u'a') + "\U0001F3A7\U0001F3A7", QString(118, u'a') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString shown = AudioSnapshot::displayName(c.name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), AudioSnapshot::kMaxNameLength);
    }
}
