#include "app/LaunchArguments.h"
#include "app/LaunchExperience.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <tuple>

#include <optional>

namespace {

using Kind = PermissionsService::Kind;

struct SwitchCase {
    const char* label;
    QStringList arguments;
    std::optional<OnboardingStep> step;
    std::optional<Kind> permission = std::nullopt;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.label; }

class LaunchSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(LaunchSwitchTest, ReadsTheStepAndThePermission)
{
    const LaunchArguments parsed = LaunchArguments::parse(GetParam().arguments);
    EXPECT_EQ(parsed.onboardingStep, GetParam().step);
    EXPECT_EQ(parsed.requestedPermission, GetParam().permission);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, LaunchSwitchTest,
    ::testing::Values(SwitchCase{"step", {"--onboarding-step", "3"}, OnboardingStep::calendar},
                      SwitchCase{"signed", {"--onboarding-step", "+2"}, OnboardingStep::accessibility},
                      SwitchCase{"minusZero", {"--onboarding-step", "-0"}, OnboardingStep::welcome},
                      SwitchCase{"outOfRange", {"--onboarding-step", "7"}, std::nullopt},
                      SwitchCase{"negative", {"--onboarding-step", "-1"}, std::nullopt},
                      SwitchCase{"nonNumeric", {"--onboarding-step", "x"}, std::nullopt},
                      SwitchCase{"spaced", {"--onboarding-step", " 2"}, std::nullopt},
                      SwitchCase{"empty", {"--onboarding-step", ""}, std::nullopt},
                      SwitchCase{"huge", {"--onboarding-step", "99999999999999999999999"}, std::nullopt},
                      SwitchCase{"last", {"--silent-relaunch", "--onboarding-step"}, std::nullopt},
                      SwitchCase{"firstCounts", {"--onboarding-step", "x", "--onboarding-step", "3"}, std::nullopt},
                      SwitchCase{"caseMatters", {"--Onboarding-Step", "3"}, std::nullopt},
                      SwitchCase{"permission", {"--request-permission", "fullDisk"}, std::nullopt, Kind::fullDisk},
                      SwitchCase{"permissionUnknown", {"--request-permission", "fulldisk"}, std::nullopt},
                      SwitchCase{
                          "permissionLast", {"--onboarding-step", "1", "--request-permission"}, OnboardingStep::demo},
                      SwitchCase{"permissionFirstCounts",
                                 {"--request-permission", "camera", "--request-permission", "calendar"},
                                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LaunchArgumentsTest, FlagsAreExactAndUrlsAreTheArgumentsWithASchemeAsGiven)
{
    const LaunchArguments parsed = LaunchArguments::parse(
        {"--silent-relaunch", "--SHOW-ONBOARDING", "/tmp/file", "LUMEVA:hi", "lumeva:hello", "-x:y", "1ab:c"});
    EXPECT_TRUE(parsed.silentRelaunch);
    EXPECT_FALSE(parsed.showOnboarding);
    EXPECT_EQ(parsed.urls, QStringList({"LUMEVA:hi", "lumeva:hello"}));
    EXPECT_FALSE(LaunchArguments::isAppURL(u"LUMEVA:hi")) << "the scheme must be exactly lumeva";
    EXPECT_TRUE(LaunchArguments::isAppURL(u"lumeva://open?x=1"));
    EXPECT_FALSE(LaunchArguments::isAppURL(u"lumevax:hello"));
    EXPECT_FALSE(LaunchArguments::isAppURL(u"https://lumeva.app"));
}

// ---- Launch routing -------------------------------------------------------------------

struct RouteCase {
    const char* label;
    std::optional<OnboardingStep> pending;
    QStringList switches;
    bool completed;
    std::optional<QVariant> stored;
    LaunchExperience expected;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.label; }

class LaunchRoutingTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(LaunchRoutingTest, FirstMatchingRuleWins)
{
    const RouteCase& c = GetParam();
    EXPECT_EQ(routeLaunch(c.pending, LaunchArguments::parse(c.switches), c.completed, c.stored), c.expected);
}

const auto onboardingAt = LaunchExperience::onboarding;
const auto greet = LaunchExperience::greeting();
const auto endAndGreet = LaunchExperience::endOnboardingAndGreet();

INSTANTIATE_TEST_SUITE_P(
    Rules, LaunchRoutingTest,
    ::testing::Values(
        RouteCase{"firstLaunch", std::nullopt, {}, false, std::nullopt, onboardingAt(OnboardingStep::welcome)},
        RouteCase{"completed", std::nullopt, {}, true, std::nullopt, greet},
        RouteCase{"pendingStepEvenWhenCompleted",
                  OnboardingStep::calendar,
                  {},
                  true,
                  QVariant(1),
                  onboardingAt(OnboardingStep::calendar)},
        RouteCase{"pendingStepBeatsBothSwitches",
                  OnboardingStep::demo,
                  {"--silent-relaunch", "--show-onboarding"},
                  true,
                  std::nullopt,
                  onboardingAt(OnboardingStep::demo)},
        RouteCase{"silentBeatsShowOnboarding",
                  std::nullopt,
                  {"--show-onboarding", "--silent-relaunch"},
                  false,
                  std::nullopt,
                  greet},
        RouteCase{"silentLeavesTheStoredStep", std::nullopt, {"--silent-relaunch"}, false, QVariant(2), greet},
        RouteCase{"showOnboardingWhenCompleted",
                  std::nullopt,
                  {"--show-onboarding"},
                  true,
                  std::nullopt,
                  onboardingAt(OnboardingStep::welcome)},
        RouteCase{
            "resumesAtStoredNumber", std::nullopt, {}, false, QVariant(2), onboardingAt(OnboardingStep::accessibility)},
        RouteCase{"resumesAtStoredText",
                  std::nullopt,
                  {},
                  false,
                  QVariant(QStringLiteral("4")),
                  onboardingAt(OnboardingStep::unlocks)},
        RouteCase{"storedStepAfterCompletion", std::nullopt, {}, true, QVariant(2), endAndGreet},
        RouteCase{"storedOutOfRange", std::nullopt, {}, false, QVariant(9), endAndGreet},
        RouteCase{"storedText", std::nullopt, {}, false, QVariant(QStringLiteral("calendar")), endAndGreet},
        RouteCase{"storedFraction", std::nullopt, {}, false, QVariant(QStringLiteral("2.5")), endAndGreet},
        RouteCase{"storedFlag", std::nullopt, {}, false, QVariant(true), endAndGreet},
        RouteCase{"storedNothing", std::nullopt, {}, false, QVariant(), endAndGreet}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

// Asked for its version, the program prints the project's and leaves, without a display or a bus.
TEST(LaunchArguments, TheProgramPrintsItsVersion)
{
    EXPECT_TRUE(LaunchArguments::parse({"--version"}).printVersion);
    EXPECT_FALSE(LaunchArguments::parse({"--versions"}).printVersion);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMEVA_PROGRAM), {"--version"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray("lumeva " LUMEVA_PROJECT_VERSION "\n"));
}

// Started where there is no display, or where its DISPLAY names no X server, the program says so
// in one line and ends with a failure, instead of aborting inside the window system's set-up.
TEST(LaunchArguments, WithoutADisplayTheProgramSaysSoAndFails)
{
    // A display number no server listens on: neither its socket nor its lock file is there.
    int unused = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(unused)))
        ++unused;
    const QByteArray nowhere = ":" + QByteArray::number(unused);
    struct Case {
        QByteArray display;
        QByteArray said;
    };
    for (const Case& c : {Case{{}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
                          Case{nowhere, "no X server answers at DISPLAY=" + nowhere}}) {
        SCOPED_TRACE(c.said.toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
            environment.remove(name);
        if (!c.display.isEmpty()) environment.insert("DISPLAY", c.display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(LUMEVA_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(said.count('\n'), 1) << said.constData();
        EXPECT_TRUE(said.startsWith("lumeva: ") && said.contains(c.said)) << said.constData();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

// Asked for help, the program lists its switches and leaves; an unknown switch is named in one
// line with a failure. Neither starts the app nor reaches a running one: there is no display.
TEST(LaunchArguments, HelpListsTheSwitchesAndAnUnknownOneFails)
{
    const auto run = [](const QStringList& arguments) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
            environment.remove(name);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(LUMEVA_PROGRAM), arguments);
        EXPECT_TRUE(program.waitForFinished(10000));
        return std::tuple(program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError());
    };
    for (const char* asked : {"--help", "-h"}) {
        const auto [code, out, err] = run({asked});
        EXPECT_EQ(code, 0) << asked;
        for (const char* listed : {"--show-onboarding", "--onboarding-step", "--request-permission", "--version"})
            EXPECT_TRUE(out.contains(listed)) << asked << " lists " << listed;
        EXPECT_TRUE(err.isEmpty()) << err.constData();
    }
    const auto [code, out, err] = run({"--show-onboarding", "--frobnicate"});
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, QByteArray("lumeva: unknown switch --frobnicate (lumeva --help lists them)\n"));
}

TEST(LaunchArgumentsTest, AnUnknownSwitchIsTheFirstThatNeitherTheAppNorQtKnows)
{
    const struct {
        QStringList arguments;
        std::optional<QString> unknown;
    } cases[] = {
        {{"--silent-relaunch", "lumeva:hello", "/tmp/file"}, std::nullopt},
        {{"--onboarding-step", "-3"}, std::nullopt},  // a switch's value, not a switch
        {{"--request-permission", "--x"}, std::nullopt},
        {{"-platform", "offscreen", "--style=Fusion", "-reverse", "--display", ":1"}, std::nullopt},
        {{"--", "--later"}, std::nullopt},
        {{"-"}, std::nullopt},
        {{"--Help"}, "--Help"},
        {{"--platformx", "y"}, "--platformx"},
        {{"-v", "--nope"}, "-v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchArguments::parse(c.arguments).unknownSwitch, c.unknown) << c.arguments.join(' ').toStdString();
}

// The libraries the island's first frame does not need are loaded when their work comes: an
// update's signature check, a dictation, reading a picture's words, the desktop's address books
// and calendars, and the mail library under them with its security and network libraries.
// Linked, each would cost every launch its loading before that frame, and its memory. The
// calendar files' parser is never the app's: the calendar reader runs it.
TEST(LaunchArguments, TheProgramStartsWithoutTheLibrariesItLoadsWhenTheirWorkComes)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The dynamic loader lists what it loads for the program, and stops there.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMEVA_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    const QByteArray loaded = program.readAllStandardOutput();
    ASSERT_TRUE(loaded.contains("libQt6Core.so")) << loaded.constData();
    for (const char* library :
         {"libcrypto.so", "libpocketsphinx.so", "libtesseract.so", "libebook-1.2.so", "libecal-2.0.so",
          "libedataserver-1.2.so", "libical.so", "libcamel-1.2.so", "libnss3.so", "libnspr4.so"})
        EXPECT_FALSE(loaded.contains(library)) << library;
}
