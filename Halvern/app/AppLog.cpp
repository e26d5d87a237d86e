#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "com.ardwent.halvern.app")
