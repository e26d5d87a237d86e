#pragma once

#include <QLoggingCategory>

// The call controllers' and the call monitor's log. It never holds meeting titles or links.
Q_DECLARE_LOGGING_CATEGORY(lcCalls)
