// A text/uri-list as a drag source sends it, and the filter that keeps only the existing local
// files and folders among its URLs.
#include "FuzzInput.h"

#include "core/FileDropController.h"
#include "platform/UriList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QList<QUrl> urls = UriList::parse(bytes);
    LUMEVA_FUZZ_CHECK(urls.size() <= bytes.count('\n') + 1);
    for (const QUrl& url : urls) LUMEVA_FUZZ_CHECK(url.isValid() && !url.isRelative());

    const QList<QUrl> files = FileDropController::existingLocalFiles(urls);
    LUMEVA_FUZZ_CHECK(files.size() <= urls.size());
    for (const QUrl& file : files) {
        LUMEVA_FUZZ_CHECK(file.isLocalFile() && file.host().isEmpty());
        const QFileInfo info(file.toLocalFile());
        LUMEVA_FUZZ_CHECK(info.isFile() || info.isDir());
        LUMEVA_FUZZ_CHECK(info.canonicalFilePath() == file.toLocalFile());
    }
    LUMEVA_FUZZ_CHECK(FileDropController::existingLocalFiles(files) == files);
    return 0;
}
