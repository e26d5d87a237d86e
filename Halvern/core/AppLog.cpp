#include "core/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "com.ardwent.halvern.app")
