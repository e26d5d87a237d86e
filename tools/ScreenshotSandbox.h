#pragma once

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"

#include <QTemporaryDir>

// A screenshot tool's throw-away settings: the settings and state files, the login item's
// folder and the secrets live in a temporary folder, so the user's own are never read or
// written. `platform` starts with the state file set; a tool adds its own fakes to it before
// it builds the model.
struct ScreenshotSandbox {
    ScreenshotSandbox();

    QTemporaryDir dir;
    FakeSecretStore secrets;
    const AutostartEntry loginItem;
    AppSettings settings;
    SettingsStore state;
    AppModel::Platform platform;
};
