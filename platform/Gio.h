#pragma once

// GIO's headers, including its desktop entries; they name a struct field `signals`, which Qt
// defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")
