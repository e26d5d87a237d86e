#include "platform/eds/MailProviders.h"

#include <camel/camel.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr char kProviderFolder[] = "EDS_CAMEL_PROVIDER_DIR";

}  // namespace

void MailProviders::keepOut()
{
    if (qEnvironmentVariableIsSet(kProviderFolder)) return;
    const QTemporaryDir empty;
    if (!empty.isValid() || !qputenv(kProviderFolder, QFile::encodeName(empty.path()))) return;
    // The library reads its folder once, the first time it is asked; later askers get that list.
    camel_provider_init();
    qunsetenv(kProviderFolder);
}
