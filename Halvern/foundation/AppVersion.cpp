#include "foundation/AppVersion.h"

namespace AppVersion {

QString current() { return QStringLiteral(LUMEVA_VERSION); }

}  // namespace AppVersion
