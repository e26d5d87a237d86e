#pragma once

#include <QString>

namespace AppVersion {

// The version of this build: the project version it was configured with ("0.1.0"), empty
// when the project names none. The updater, the check-in, About and `lumeva --version` read
// this one value.
QString current();

}  // namespace AppVersion
