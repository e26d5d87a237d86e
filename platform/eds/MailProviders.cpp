#include "platform/eds/MailProviders.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

constexpr char kProviderFolder[] = "EDS_CAMEL_PROVIDER_DIR";

bool looked = false;
// An empty folder of the app's own, there while the first registry is made.
std::unique_ptr<QTemporaryDir> emptyFolder;

}  // namespace

void MailProviders::keepOutOfFirstRegistry()
{
    if (std::exchange(looked, true) || qEnvironmentVariableIsSet(kProviderFolder)) return;
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) return;
    if (qputenv(kProviderFolder, QFile::encodeName(folder->path()))) emptyFolder = std::move(folder);
}

void MailProviders::takeBack()
{
    if (!emptyFolder) return;
    qunsetenv(kProviderFolder);
    emptyFolder.reset();
}
