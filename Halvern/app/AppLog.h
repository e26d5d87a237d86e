#pragma once

#include <QLoggingCategory>

// The log of the app's life: launch, single instance, windows, relaunch and quit.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
