#pragma once

#include "foundation/AppSettings.h"
#include "foundation/VirtualScheduler.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"

#include <QTemporaryDir>

#include <memory>

// Settings on a throw-away file and a virtual clock: all that the model's collaborators need.
struct SettingsFixture {
    SettingsFixture()
        : loginItem(dir.filePath("autostart"), "/usr/bin/lumeva")
        , settings(std::make_unique<SettingsStore>(dir.filePath("settings.ini")), secrets, loginItem)
    {
    }

    QTemporaryDir dir;
    FakeSecretStore secrets;
    AutostartEntry loginItem;
    AppSettings settings;
    VirtualScheduler scheduler;
};
