#include "calendar/CallsLog.h"

Q_LOGGING_CATEGORY(lcCalls, "com.ardwent.halvern.calls")
