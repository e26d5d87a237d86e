// The names of entries in the Downloads folder, which any program (or a crafted archive) may
// choose: each input line is one name. What is left when a download ending comes off must
// name an entry inside the folder, never the folder itself or its parent.
#include "FuzzInput.h"

#include "sensing/DownloadsMonitor.h"

#include <QCoreApplication>
#include <QDir>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir folder(QStringLiteral("/downloads"));
    for (const QString& name : fuzz::lines(data, size)) {
        const std::optional<QString> final = DownloadScan::finalName(name);
        if (!final) continue;
        LUMEVA_FUZZ_CHECK(DownloadScan::isPartialName(name));
        LUMEVA_FUZZ_CHECK(!final->isEmpty() && final->size() < name.size() && name.startsWith(*final));
        LUMEVA_FUZZ_CHECK(*final != QLatin1String(".") && *final != QLatin1String(".."));
        LUMEVA_FUZZ_CHECK(!final->contains(u'/'));
        const QString path = DownloadScan::entryPath(folder.path(), *final);
        LUMEVA_FUZZ_CHECK(QFileInfo(path).dir().path() == folder.path());
    }
    return 0;
}
