#include "platform/eds/MailProviders.h"

// GLib's headers under the mail library's name struct fields `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <camel/camel.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr char kProviderFolder[] = "EDS_CAMEL_PROVIDER_DIR";

// The folder the variable names, from start until the list was read or the variable taken back.
std::unique_ptr<QTemporaryDir> emptyFolder;

}  // namespace

void MailProviders::keepOut()
{
    if (emptyFolder || qEnvironmentVariableIsSet(kProviderFolder)) return;
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid() || !qputenv(kProviderFolder, QFile::encodeName(folder->path()))) return;
    emptyFolder = std::move(folder);
}

void MailProviders::readEmptyList()
{
    if (!emptyFolder) return;
    // Loaded already, as the server's client library needs it; this only takes its function.
    QLibrary mail(QStringLiteral("camel-1.2"), 64);
    const auto readList =
        mail.load() ? reinterpret_cast<decltype(&::camel_provider_init)>(mail.resolve("camel_provider_init")) : nullptr;
    if (readList) readList();
    takeBack();
}

void MailProviders::takeBack()
{
    if (!emptyFolder) return;
    // Other threads run by now. Removing a variable frees nothing and moves only the entries
    // after it, in place: set after everything the app sets at start, it is normally the last
    // one, and a thread reading the environment meanwhile finds every other variable.
    qunsetenv(kProviderFolder);
    emptyFolder.reset();
}
