#pragma once

#include "onboarding/OnboardingStep.h"
#include "sensing/PermissionsService.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What a launch's command line asks of the app. Switches are exact, case-sensitive matches;
// only the first occurrence of a switch counts, and a value the switch cannot use is
// ignored without a message.
struct LaunchArguments {
    // "--onboarding-step N": the wizard's step with raw value N.
    std::optional<OnboardingStep> onboardingStep;
    // "--silent-relaunch": the app's own relaunch, which only greets.
    bool silentRelaunch = false;
    // "--show-onboarding": the wizard at its first step.
    bool showOnboarding = false;
    // "--version": print the version and leave, before anything reaches the desktop.
    bool printVersion = false;
    // "--help" or "-h": print the switches and leave, as "--version" does.
    bool printHelp = false;
    // The first argument that looks like a switch (it starts with "-") and is neither the app's
    // nor one of Qt's own (`-platform xcb`, `--style=Fusion`); none when all are known.
    std::optional<QString> unknownSwitch;
    // "--request-permission NAME": the permission to request shortly after launch.
    std::optional<PermissionsService::Kind> requestedPermission;
    // The arguments that are URLs (they start with a scheme), as given, in order.
    QStringList urls;

    // Reads the arguments that follow the program's name.
    static LaunchArguments parse(const QStringList& arguments);
    // What "--help" prints: how to start the app and its switches, one a line.
    static QString help();

    // Whether `url` is one of the app's own URLs: its scheme is exactly "lumeva".
    static bool isAppURL(QStringView url);

    friend bool operator==(const LaunchArguments&, const LaunchArguments&) = default;
};

// A decimal integer with an optional sign and nothing around it; none for anything else,
// also for a number too large to hold.
std::optional<long long> parseDecimalInteger(QStringView text);

// The scheme of a URL ("lumeva" of "lumeva:hello"), as written; none when the text does not
// start with a scheme and a colon.
std::optional<QStringView> urlScheme(QStringView text);
